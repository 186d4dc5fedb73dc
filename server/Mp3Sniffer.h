#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kvserver {

// Tells MP3 data from anything else by its frame headers: after an optional ID3v2 tag come MPEG
// audio Layer III frames of one stream, each header right where the one before ends, up to the end
// of the file or an ID3v1 tag that ends it. So nothing else (a page, a script) hides after a few
// frames of sound.
class Mp3Sniffer {
 public:
  // `data` is the start of a file of `totalSize` bytes (the whole file when they are equal); the
  // frames in it are checked, and the last may run on past its end.
  static bool looksLikeMp3(std::string_view data, uint64_t totalSize);
  // Reads the whole file, a few bytes a frame.
  static bool fileLooksLikeMp3(const std::filesystem::path& path);
  // The size of an ID3v2 tag at the start of `data`, 0 when there is none or it is malformed.
  static uint64_t id3Size(std::string_view data);
};

}  // namespace kvserver
