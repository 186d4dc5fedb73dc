#pragma once
// Loads a chosen song's MP3 with a circular progress figure. The sound decodes off the app
// thread; when it has arrived, the dialog shows its "loaded" state and hands the song on:
//
//   host.openTranscribingUnit(sound, record)
//
// with the decoded sound (never one without frames) and the record it was given. The
// dialog stays open until it is closed. A song that cannot be loaded opens nothing: an
// alert box says so and why, and the dialog closes; so does one whose server is too slow
// to wait for (assets::LoadDeadline). A record without a file calls
// host.doUploadFailure() and closes.
//
// Where the sound comes from: a server song ("from" is "kelvor") from the server's music
// folder; otherwise the cached copy named by "file", or its "source" once that copy is gone.

#include <string>
#include <vector>

#include "applications/transcriber/SongRecord.h"
#include "assets/LoadDeadline.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "window/DialogBox.h"

namespace platform {
class Sound;
}  // namespace platform

namespace utils {
class Preloader;
}  // namespace utils

namespace window {
class DialogBoxManager;
class WinButton;
}  // namespace window

namespace transcriber {

class SongDialogHost;

class LoaderDialog : public window::DialogBox {
 public:
  static constexpr const char* kDrawing = "transcriberLoaderDialog";
  static constexpr const char* kMusicFolder = "/musicFolder/";
  static constexpr const char* kLoadFailure = "The song could not be loaded.";

  LoaderDialog(SongDialogHost& host, const SongRecord& record,
               window::DialogBoxManager* layer = nullptr);
  ~LoaderDialog() override;

  // The address the sound is loaded from ("" when there is none).
  static std::string addressFor(const SongRecord& record);

  const SongRecord& record() const { return record_; }
  const std::string& address() const { return address_; }
  platform::Sound* sound() const { return sound_.get(); }
  // Whether the load has finished and the song was handed on.
  bool loaded() const { return loaded_; }
  // The progress figure's two half masks' turns, in degrees.
  double topMaskRotation() const;
  double bottomMaskRotation() const;

  // Turns the figure's masks for a load fraction from 0 to 1: the top half fills first.
  void showProgress(double fraction);
  void doCancel();

  window::WinButton* btnCancel() const;

  void destroy() override;

 private:
  void start();
  void doComplete();
  void fail(const std::string& reason);

  SongDialogHost& host_;
  SongRecord record_;
  std::string address_;
  std::string error_;
  bool loaded_ = false;
  assets::LoadDeadline deadline_;
  platform::Ref<platform::Sound> sound_;
  platform::Ref<utils::Preloader> loader_;
  std::vector<platform::Subscription> subs_;
  std::vector<platform::Subscription> loadSubs_;
};

}  // namespace transcriber
