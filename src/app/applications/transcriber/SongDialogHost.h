#pragma once
// What the song dialogs ask of the application that opens them (the Transcriber):
// opening a chosen song, starting an import, and opening a loaded song in its own unit.

#include <optional>
#include <string>

#include "platform/core/Ref.h"

namespace platform {
class Sound;
}  // namespace platform

namespace transcriber {

class SongRecord;

class SongDialogHost {
 public:
  virtual ~SongDialogHost() = default;

  // Closes the current dialog and opens the loader dialog for the record.
  virtual void openSongLoader(const SongRecord& record) = 0;
  // Closes the current dialog and starts the import of a song: a picked file (its path),
  // or with none, the address url.
  virtual void uploadFile(const std::optional<std::string>& file, const std::string& artist,
                          const std::string& songName, const std::string& url) = 0;
  // The loader dialog's result: a decoded song that holds frames, and its record.
  virtual void openTranscribingUnit(platform::Ref<platform::Sound> sound,
                                    const SongRecord& record) = 0;
  // An alert box: "Sorry, your file was not uploaded."
  virtual void doUploadFailure() = 0;
};

}  // namespace transcriber
