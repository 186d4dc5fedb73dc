#pragma once
// RIFF/WAVE bytes from float frames: 16-bit PCM, by default 2 channels at 44 100 Hz.
// Each float is multiplied by 32767, cut to an integer (towards zero) and clamped to the
// 16-bit range, so loud input clips instead of wrapping round.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class WavWriter {
 public:
  static constexpr std::size_t kHeaderBytes = 44;

  static std::vector<std::uint8_t> encode(const float* interleaved, std::size_t frames,
                                          int channels = 2, int sampleRate = 44100);
  static std::vector<std::uint8_t> encode(const std::vector<float>& interleaved, int channels = 2,
                                          int sampleRate = 44100);

  static std::int16_t toPcm16(float v);
  // Writes the 44-byte header for dataBytes of PCM data.
  static void writeHeader(std::uint8_t* out, std::uint32_t dataBytes, int channels, int sampleRate);
  // The most PCM data one file can hold.
  static constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - 36u - 1u;
};

}  // namespace platform
