#include "server/Mp3Sniffer.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace kvserver {

namespace {

struct Header {
  int version = 0;  // 1, 2 or 25 (MPEG 2.5)
  int sampleRate = 0;
  uint32_t frameBytes = 0;
};

bool parseHeader(std::string_view d, uint64_t at, Header& h) {
  if (at + 4 > d.size()) return false;
  const auto b = [&](uint64_t i) { return static_cast<unsigned char>(d[at + i]); };
  if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) return false;
  const int versionBits = (b(1) >> 3) & 3;
  const int layerBits = (b(1) >> 1) & 3;
  const int bitrateIndex = b(2) >> 4;
  const int rateIndex = (b(2) >> 2) & 3;
  if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
      rateIndex == 3) {
    return false;
  }
  static constexpr int kV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr int kV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static constexpr int kRates[] = {44100, 48000, 32000};
  h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  const int divisor = h.version == 1 ? 1 : h.version == 2 ? 2 : 4;
  h.sampleRate = kRates[rateIndex] / divisor;
  const int kbps = h.version == 1 ? kV1[bitrateIndex] : kV2[bitrateIndex];
  const int perFrame = h.version == 1 ? 144 : 72;
  h.frameBytes = static_cast<uint32_t>(perFrame * kbps * 1000 / h.sampleRate + ((b(2) >> 1) & 1));
  return true;
}

}  // namespace

uint64_t Mp3Sniffer::id3Size(std::string_view d) {
  if (d.size() < 10 || d.substr(0, 3) != "ID3") return 0;
  uint64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    const auto c = static_cast<unsigned char>(d[static_cast<size_t>(i)]);
    if (c & 0x80) return 0;
    size = (size << 7) | c;
  }
  const bool footer = static_cast<unsigned char>(d[5]) & 0x10;
  return 10 + size + (footer ? 10 : 0);
}

namespace {

// Walks the frames from `start` in a file of `total` bytes. `at(offset, n)` gives up to n bytes
// from offset; fewer only where the data given ends (then the walk ends there, content so far).
template <typename At>
bool framesFrom(uint64_t start, uint64_t total, const At& at) {
  Header first;
  uint64_t pos = start;
  for (bool firstFrame = true;; firstFrame = false) {
    if (pos == total) return !firstFrame;
    const std::string_view head = at(pos, 4);
    // The data given ends here (a whole file only does at its end, where a few stray bytes
    // are not a frame).
    if (head.size() < 4) return !firstFrame && pos + head.size() < total;
    if (!firstFrame && total - pos == 128 && head.substr(0, 3) == "TAG") return true;  // ID3v1
    Header h;
    if (!parseHeader(head, 0, h)) return false;
    if (firstFrame) {
      first = h;
    } else if (h.version != first.version || h.sampleRate != first.sampleRate) {
      return false;
    }
    if (h.frameBytes < 4 || h.frameBytes > total - pos) return false;  // not a whole frame
    pos += h.frameBytes;
  }
}

}  // namespace

bool Mp3Sniffer::looksLikeMp3(std::string_view data, uint64_t totalSize) {
  const uint64_t start = id3Size(data);
  if (data.substr(0, 3) == "ID3" && start == 0) return false;
  if (start >= totalSize || start >= data.size()) return false;
  return framesFrom(start, totalSize, [&](uint64_t offset, size_t n) {
    return offset >= data.size() ? std::string_view() : data.substr(offset, n);
  });
}

bool Mp3Sniffer::fileLooksLikeMp3(const std::filesystem::path& path) {
  std::error_code ec;
  const uint64_t total = std::filesystem::file_size(path, ec);
  if (ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::string head(10, '\0');
  in.read(head.data(), 10);
  head.resize(static_cast<size_t>(in.gcount()));
  const uint64_t start = id3Size(head);
  if (head.substr(0, 3) == "ID3" && start == 0) return false;
  if (start >= total) return false;
  // Only the frame headers are read, however large the file or its tag (cover art).
  std::string buf;
  return framesFrom(start, total, [&](uint64_t offset, size_t n) {
    buf.assign(n, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(buf.data(), static_cast<std::streamsize>(n));
    buf.resize(static_cast<size_t>(in.gcount()));
    return std::string_view(buf);
  });
}

}  // namespace kvserver
