/*
 * Streams float audio to disk as 16-bit PCM. open() writes a header that claims no data, append()
 * converts samples and writes them behind it, and flush() rewrites the header from dataBytes_, the
 * count of bytes fwrite reported as written.
 */
#include "platform/audio/WavFileWriter.h"

#include "platform/audio/WavWriter.h"

namespace platform {

bool WavFileWriter::open(const std::string& path, int channels, int sampleRate) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  channels_ = channels < 1 ? 1 : channels;
  rate_ = sampleRate;
  dataBytes_ = 0;
  std::uint8_t header[WavWriter::kHeaderBytes];
  WavWriter::writeHeader(header, 0, channels_, rate_);
  std::fwrite(header, 1, sizeof header, file_);
  return true;
}

void WavFileWriter::append(const float* interleaved, std::size_t frames) {
  if (!file_ || !interleaved) return;
  std::size_t samples = frames * static_cast<std::size_t>(channels_);
  // A block that does not fit is dropped whole rather than split, so the 32-bit sizes in the
  // header cannot overflow.
  if (dataBytes_ + samples * 2 > WavWriter::kMaxDataBytes) return;  // the format is full
  std::vector<std::uint8_t>& bytes = buf_;
  bytes.resize(samples * 2);
  for (std::size_t i = 0; i < samples; ++i) {
    auto v = static_cast<std::uint16_t>(WavWriter::toPcm16(interleaved[i]));
    bytes[2 * i] = v & 0xFF;
    bytes[2 * i + 1] = v >> 8;
  }
  dataBytes_ += std::fwrite(bytes.data(), 1, bytes.size(), file_);
}

void WavFileWriter::flush() {
  if (!file_) return;
  long at = std::ftell(file_);
  std::uint8_t header[WavWriter::kHeaderBytes];
  WavWriter::writeHeader(header, static_cast<std::uint32_t>(dataBytes_), channels_, rate_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  // Back to the end of the samples: the header write leaves the position at byte 44, where the
  // next append() would overwrite audio.
  std::fseek(file_, at, SEEK_SET);
  std::fflush(file_);
}

void WavFileWriter::close() {
  if (!file_) return;
  flush();
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace platform
