#pragma once
// The worker side of a decoded sound: MP3 bytes in (a whole buffer, a file, or a stream
// that grows as a download arrives), 44 100 Hz stereo float frames out. mpg123 decodes
// gaplessly (the encoder delay and padding named in the file's LAME tag are cut off);
// mono becomes stereo, other rates are resampled.
//
// The sink's functions run on the decoding thread; the owner makes them post. After
// cancel() no sink function is called any more (one already running may finish).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SoundDecoder : public std::enable_shared_from_this<SoundDecoder> {
 public:
  struct Sink {
    // Decoded frames (interleaved stereo) and the input bytes taken in so far.
    std::function<void(std::vector<float>&& frames, std::int64_t bytesIn)> frames;
    // The input's size, once known.
    std::function<void(std::int64_t bytesTotal)> total;
    // The end: ok, or the failure's message.
    std::function<void(bool ok, const std::string& error, std::int64_t bytesIn)> done;
  };

  // Frames are handed over in pieces of about this many.
  static constexpr std::size_t kSegmentFrames = 16384;

  static std::shared_ptr<SoundDecoder> fromBytes(std::vector<std::uint8_t> bytes, Sink sink);
  static std::shared_ptr<SoundDecoder> fromFile(std::string path, Sink sink);
  // The bytes come through append(); endInput() or failInput() ends them.
  static std::shared_ptr<SoundDecoder> fromStream(Sink sink);

  // Any thread.
  void append(const std::uint8_t* data, std::size_t n);
  void endInput();
  void failInput(const std::string& message);
  void cancel();

  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;
  ~SoundDecoder();

 private:
  SoundDecoder() = default;
  void start();
  void run();
  // Hands the frames decoded so far to the sink (decoding thread).
  void handOver(bool force);
  bool cancelled() const { return cancelled_.load(); }

  // mpg123's reader (decoding thread), like POSIX read and lseek.
  friend struct DecoderIo;
  long long read(void* buf, std::size_t n);
  long long seek(long long offset, int whence);

  Sink sink_;
  std::string path_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::uint8_t> data_;
  std::size_t dropped_ = 0;  // stream bytes already read and freed before data_[0]
  std::size_t readPos_ = 0;  // absolute input offset of the next read
  std::size_t highWater_ = 0;
  bool seekable_ = false;
  bool ended_ = false;
  bool failed_ = false;
  std::string failMessage_;
  std::atomic<bool> cancelled_{false};

  // Decoding thread only.
  std::vector<float> segment_;
};

}  // namespace platform
