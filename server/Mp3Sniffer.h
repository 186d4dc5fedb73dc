#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kvserver {

// Tells MP3 data from anything else by its frame headers: after an optional ID3v2 tag there must
// be a complete MPEG audio Layer III frame, and, where the data goes on, a second frame header of
// the same stream right after it.
class Mp3Sniffer {
 public:
  // `data` is the start of a file of `totalSize` bytes (the whole file when they are equal).
  static bool looksLikeMp3(std::string_view data, uint64_t totalSize);
  static bool fileLooksLikeMp3(const std::filesystem::path& path);
  // The size of an ID3v2 tag at the start of `data`, 0 when there is none or it is malformed.
  static uint64_t id3Size(std::string_view data);

 private:
  // `data` starts at the first frame; `remaining` bytes of the file follow from there.
  static bool framesAt(std::string_view data, uint64_t remaining);
};

}  // namespace kvserver
