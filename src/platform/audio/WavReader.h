#pragma once
// Reads the PCM data of a RIFF/WAVE byte stream: 16-bit PCM (plain or extensible), one or
// two channels. Data cut short is read as far as it goes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class WavReader {
 public:
  struct Pcm {
    int channels = 0;
    int sampleRate = 0;
    const std::uint8_t* data = nullptr;  // little-endian 16-bit samples, interleaved
    std::size_t frames = 0;
  };
  // False with a message when the bytes are not such a file.
  static bool parse(const std::uint8_t* bytes, std::size_t size, Pcm& out, std::string& error);
};

}  // namespace platform
