#pragma once
// The sample request of a generated sound, raised on the sound (on the app thread) each
// time one of its channels needs more. The handler writes up to kMaxFrames stereo frames,
// value by value or frame by frame, before it returns; what goes beyond is dropped, and so
// is a last left value without its right one. A block of fewer than kLastBlockFrames frames
// is the last: the channel plays it and ends.

#include <cstdint>
#include <cstring>

#include "platform/core/Event.h"

namespace platform {

class SoundChannel;

class SampleDataEvent : public Event {
 public:
  static constexpr const char* SAMPLE_DATA = "sampleData";
  static constexpr int kMaxFrames = 8192;
  static constexpr int kLastBlockFrames = 2048;

  // buffer has room for kMaxFrames × 2 floats and belongs to the channel.
  SampleDataEvent(float* buffer, std::int64_t position, SoundChannel* channel)
      : Event(SAMPLE_DATA), buf_(buffer), position_(position), channel_(channel) {}

  // Frames already delivered on this channel before this block.
  std::int64_t position() const { return position_; }
  SoundChannel* channel() const { return channel_; }

  void writeFloat(float v) {
    if (values_ < kMaxFrames * 2) buf_[values_++] = v;
  }
  void writeFrame(float left, float right) {
    writeFloat(left);
    writeFloat(right);
  }
  // Interleaved values; returns how many were taken.
  int writeFloats(const float* values, int count);

  int valuesWritten() const { return values_; }
  int frames() const { return values_ / 2; }

 private:
  float* buf_;
  std::int64_t position_;
  SoundChannel* channel_;
  int values_ = 0;
};

inline int SampleDataEvent::writeFloats(const float* values, int count) {
  int room = kMaxFrames * 2 - values_;
  int n = count < room ? (count > 0 ? count : 0) : room;
  if (n > 0) std::memcpy(buf_ + values_, values, static_cast<std::size_t>(n) * sizeof(float));
  values_ += n;
  return n;
}

}  // namespace platform
