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

bool Mp3Sniffer::looksLikeMp3(std::string_view data, uint64_t totalSize) {
  const uint64_t start = id3Size(data);
  if (data.substr(0, 3) == "ID3" && start == 0) return false;
  if (start >= data.size()) return false;
  return framesAt(data.substr(start), totalSize - start);
}

bool Mp3Sniffer::framesAt(std::string_view data, uint64_t remaining) {
  Header first;
  if (!parseHeader(data, 0, first)) return false;
  if (first.frameBytes > remaining) return false;  // not even one whole frame
  if (first.frameBytes + 4 > remaining) return true;
  Header second;
  return parseHeader(data, first.frameBytes, second) && second.version == first.version &&
         second.sampleRate == first.sampleRate;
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
  // Two frames at most are looked at, however large the tag (cover art) before them is.
  std::string frames(static_cast<size_t>(std::min<uint64_t>(total - start, 2 * 2881 + 4)), '\0');
  in.clear();
  in.seekg(static_cast<std::streamoff>(start));
  in.read(frames.data(), static_cast<std::streamsize>(frames.size()));
  frames.resize(static_cast<size_t>(in.gcount()));
  return framesAt(frames, total - start);
}

}  // namespace kvserver
