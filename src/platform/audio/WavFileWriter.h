#pragma once
// A WAV file written as the audio comes (16-bit PCM, stereo, 44 100 Hz, as WavWriter).
// flush() brings the header's sizes up to date, so a file cut off by a crash still opens.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

class WavFileWriter {
 public:
  WavFileWriter() = default;
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;
  ~WavFileWriter() { close(); }

  bool open(const std::string& path, int channels = 2, int sampleRate = 44100);
  void append(const float* interleaved, std::size_t frames);
  void flush();
  void close();
  bool isOpen() const { return file_ != nullptr; }
  std::uint64_t frames() const { return dataBytes_ / (static_cast<std::uint64_t>(channels_) * 2); }

 private:
  std::FILE* file_ = nullptr;
  int channels_ = 2;
  int rate_ = 44100;
  std::uint64_t dataBytes_ = 0;
  std::vector<std::uint8_t> buf_;
};

}  // namespace platform
