#pragma once
// The index of songs saved on the device (localFiles): "record" elements one after the
// other, newest first, with nothing around them; each holds a "track" with "uid", "file",
// "artist" and "songName".

#include <optional>
#include <vector>

#include "applications/transcriber/SongRecord.h"

namespace transcriber {

class LocalIndex {
 public:
  // The records, newest first; nullopt when the stored text is not XML.
  static std::optional<std::vector<SongRecord>> read();
  // Puts the record (written as a "record") in front of the index.
  static void add(const SongRecord& record);
};

}  // namespace transcriber
