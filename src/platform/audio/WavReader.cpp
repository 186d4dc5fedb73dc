/*
 * Walks the chunks of a RIFF/WAVE byte array until it meets the sample data. The result points
 * into the caller's bytes instead of copying them, so they must outlive the Pcm. The format chunk
 * has to come before the data, and chunks with other names are skipped.
 */
#include "platform/audio/WavReader.h"

#include <cstring>

namespace platform {

namespace {
std::uint32_t get32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first, since 0x80 or more shifted by 24 does not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

bool WavReader::parse(const std::uint8_t* bytes, std::size_t size, Pcm& out, std::string& error) {
  out = Pcm();
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
      std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool haveFormat = false;
  int bits = 0;
  std::size_t at = 12;
  while (at + 8 <= size) {
    const std::uint8_t* chunk = bytes + at;
    std::size_t len = get32(chunk + 4);
    std::size_t bodyAt = at + 8;
    std::size_t avail = size - bodyAt;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (len < 16 || avail < 16) {
        error = "damaged WAV format chunk";
        return false;
      }
      const std::uint8_t* f = bytes + bodyAt;
      std::uint16_t tag = get16(f);
      if (tag == 0xFFFE && len >= 40 && avail >= 40) tag = get16(f + 24);  // extensible
      out.channels = get16(f + 2);
      out.sampleRate = static_cast<int>(get32(f + 4));
      bits = get16(f + 14);
      if (tag != 1 || bits != 16) {
        error = "unsupported WAV encoding (16-bit PCM is needed)";
        return false;
      }
      if (out.channels < 1 || out.channels > 2 || out.sampleRate < 8000 ||
          out.sampleRate > 192000) {
        error = "unsupported WAV channel count or sample rate";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "WAV data before its format";
        return false;
      }
      std::size_t n = len < avail ? len : avail;  // a short file keeps what it has
      out.data = bytes + bodyAt;
      // An incomplete last frame is cut off: 10 bytes of stereo give 10 / 4 = 2 frames.
      out.frames = n / (static_cast<std::size_t>(out.channels) * 2);
      return true;
    }
    if (len > avail) break;
    // Chunks are padded to an even length: a 5-byte chunk at 12 has its body at 20, and the next
    // chunk starts at 26.
    at = bodyAt + len + (len & 1);
  }
  error = haveFormat ? "WAV file without data" : "WAV file without format";
  return false;
}

}  // namespace platform
