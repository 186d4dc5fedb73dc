#pragma once
// A lock-free ring of interleaved float frames between exactly one writer thread and one
// reader thread (the app thread and a device callback). Neither side ever blocks or
// allocates once the ring is sized.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class AudioRing {
 public:
  // Capacity is rounded up to a power of two frames.
  explicit AudioRing(std::size_t capacityFrames = 0, int channels = 2);

  // Not thread safe: only while neither side is running.
  void resize(std::size_t capacityFrames, int channels);
  void clear();

  std::size_t capacityFrames() const { return mask_ + 1; }
  int channels() const { return channels_; }
  // Frames written and not yet read (either side).
  std::size_t fillFrames() const;
  std::size_t freeFrames() const { return capacityFrames() - fillFrames(); }

  // Writer: copies up to frames frames; returns how many fitted.
  std::size_t write(const float* data, std::size_t frames);
  // Reader: copies up to frames frames; returns how many there were.
  std::size_t read(float* out, std::size_t frames);

 private:
  std::vector<float> buf_;
  std::size_t mask_ = 0;
  int channels_ = 2;
  alignas(64) std::atomic<std::uint64_t> writePos_{0};
  alignas(64) std::atomic<std::uint64_t> readPos_{0};
};

}  // namespace platform
