#pragma once
// The worker side of a decoded sound: MP3 bytes in (a whole buffer, a file, or a stream
// that grows as a download arrives), 44 100 Hz stereo float frames out. mpg123 decodes
// gaplessly (the encoder delay and padding named in the file's LAME tag are cut off);
// mono becomes stereo, other rates are resampled.
//
// The sink's functions run on the decoding thread; the owner makes them post. After
// cancel() no sink function is called any more (one already running may finish).
//
// A song longer than the owner's limit is refused: at once when its header tells the
// length, else as soon as the decoded frames pass the limit, so it is never held whole.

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
  // Decoded frames (interleaved stereo) are written straight into blocks that the sound
  // then keeps as its samples, so nothing is copied after the decoder. A block is shared:
  // the decoder goes on filling the frames after those it has handed over.
  class Block {
   public:
    // Room for this many frames, not initialised.
    explicit Block(std::size_t capacityFrames);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    float* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }
    // Gives back the memory after the first frames (only what no one reads any more).
    void trim(std::size_t frames);

   private:
    float* data_ = nullptr;
    std::size_t capacity_ = 0;
    void* map_ = nullptr;
    std::size_t mapBytes_ = 0;
  };

  enum class End { Complete, Failed, TooLong };

  struct Sink {
    // The first filled frames of block are ready, and the input bytes taken in so far. A
    // block comes again with a larger count while it fills; the next one follows it.
    std::function<void(std::shared_ptr<const Block> block, std::size_t filled,
                       std::int64_t bytesIn)>
        frames;
    // The input's size, once known.
    std::function<void(std::int64_t bytesTotal)> total;
    // The end: complete (error then names damage that was skipped), failed with the
    // failure's message, or refused as longer than the limit (the frames handed over
    // are not part of a song any more).
    std::function<void(End end, const std::string& error, std::int64_t bytesIn)> done;
  };

  // Frames are handed over in pieces of about this many.
  static constexpr std::size_t kSegmentFrames = 16384;
  // Blocks start at one segment and double up to this size (2 MiB).
  static constexpr std::size_t kMaxBlockFrames = 1 << 18;

  // maxFrames: the longest song in 44 100 Hz frames; 0 for no limit.
  static std::shared_ptr<SoundDecoder> fromBytes(std::vector<std::uint8_t> bytes, Sink sink,
                                                 std::int64_t maxFrames = 0);
  static std::shared_ptr<SoundDecoder> fromFile(std::string path, Sink sink,
                                                std::int64_t maxFrames = 0);
  // The bytes come through append(); endInput() or failInput() ends them.
  static std::shared_ptr<SoundDecoder> fromStream(Sink sink, std::int64_t maxFrames = 0);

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
  // Room for at least one frame in the current block, a new one when it is full.
  void ensureRoom();
  // Copies frames into the blocks, handing over as they fill.
  void store(const float* frames, std::size_t n);
  bool cancelled() const { return cancelled_.load(); }
  // Checks the input's frame headers up to what has arrived (mutex held); returns the
  // end of the bytes that may be read.
  std::size_t checkedEnd();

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
  std::size_t checked_ = 0;  // absolute offset: the headers of every frame before it are checked
  bool boundCut_ = false;
  std::atomic<bool> cancelled_{false};
  std::int64_t maxFrames_ = 0;

  // Decoding thread only.
  std::shared_ptr<Block> block_;
  std::size_t filled_ = 0;    // frames written into block_
  std::size_t handed_ = 0;    // of those, frames handed over
  std::int64_t decoded_ = 0;  // frames decoded in all
};

}  // namespace platform
