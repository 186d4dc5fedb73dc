/*
 * Builds a complete WAV image in memory from float samples. The vector form of encode() works out
 * the frame count and passes on to the pointer form, which sizes the buffer once, writes the
 * header and then the samples. Numbers are stored byte by byte, low byte first, so the result does
 * not depend on the machine's byte order.
 */
#include "platform/audio/WavWriter.h"

#include <cmath>
#include <cstring>

namespace platform {

namespace {
void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF, p[2] = (v >> 16) & 0xFF, p[3] = (v >> 24) & 0xFF;
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF;
}
}  // namespace

std::int16_t WavWriter::toPcm16(float v) {
  // 0.5 gives 16383.5 and is cut to 16383. −1 gives −32767, so −32768 is reached only by input
  // below −1.
  float s = v * 32767.0f;
  // NaN has to be caught here, as both limit checks below are false for it and it would reach the
  // cast.
  if (!(s == s)) return 0;  // NaN
  // Clamping first and then cutting gives the same as cutting and then clamping, without
  // ever converting a value that an integer cannot hold.
  if (s >= 32767.0f) return 32767;
  if (s <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(std::trunc(s));
}

void WavWriter::writeHeader(std::uint8_t* out, std::uint32_t dataBytes, int channels,
                            int sampleRate) {
  std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * 2);
  std::memcpy(out, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the data.
  put32(out + 4, 36 + dataBytes);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  put32(out + 16, 16);
  put16(out + 20, 1);  // PCM
  put16(out + 22, static_cast<std::uint16_t>(channels));
  put32(out + 24, static_cast<std::uint32_t>(sampleRate));
  put32(out + 28, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  put16(out + 32, blockAlign);
  put16(out + 34, 16);
  std::memcpy(out + 36, "data", 4);
  put32(out + 40, dataBytes);
}

std::vector<std::uint8_t> WavWriter::encode(const float* interleaved, std::size_t frames,
                                            int channels, int sampleRate) {
  if (channels < 1) channels = 1;
  // Input that is too long is cut at a whole frame; null input gives a header with no samples.
  std::size_t maxFrames = kMaxDataBytes / (static_cast<std::size_t>(channels) * 2);
  if (frames > maxFrames) frames = maxFrames;
  if (!interleaved) frames = 0;
  std::size_t samples = frames * static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> out(kHeaderBytes + samples * 2);
  writeHeader(out.data(), static_cast<std::uint32_t>(samples * 2), channels, sampleRate);
  std::uint8_t* p = out.data() + kHeaderBytes;
  for (std::size_t i = 0; i < samples; ++i, p += 2)
    put16(p, static_cast<std::uint16_t>(toPcm16(interleaved[i])));
  return out;
}

std::vector<std::uint8_t> WavWriter::encode(const std::vector<float>& interleaved, int channels,
                                            int sampleRate) {
  // Avoids a division by zero below.
  if (channels < 1) channels = 1;
  return encode(interleaved.data(), interleaved.size() / static_cast<std::size_t>(channels),
                channels, sampleRate);
}

}  // namespace platform
