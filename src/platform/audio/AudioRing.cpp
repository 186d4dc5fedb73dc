/*
 * Moves interleaved frames between one writer and one reader using two counters that only grow
 * between clears; their difference is the fill, and masking one gives its slot in the buffer. Each
 * side advances only its own counter, after its copy is finished, so the other never counts frames
 * that are half copied.
 */
#include "platform/audio/AudioRing.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
std::size_t roundUpPow2(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}
}  // namespace

AudioRing::AudioRing(std::size_t capacityFrames, int channels) {
  resize(capacityFrames, channels);
}

void AudioRing::resize(std::size_t capacityFrames, int channels) {
  channels_ = channels < 1 ? 1 : channels;
  // At least one frame, and a power of two so that a mask can replace a modulo: 5000 becomes 8192.
  std::size_t cap = roundUpPow2(std::max<std::size_t>(capacityFrames, 1));
  buf_.assign(cap * channels_, 0.0f);
  mask_ = cap - 1;
  clear();
}

void AudioRing::clear() {
  writePos_.store(0, std::memory_order_relaxed);
  readPos_.store(0, std::memory_order_relaxed);
}

std::size_t AudioRing::fillFrames() const {
  return static_cast<std::size_t>(writePos_.load(std::memory_order_acquire) -
                                  readPos_.load(std::memory_order_acquire));
}

std::size_t AudioRing::write(const float* data, std::size_t frames) {
  std::uint64_t w = writePos_.load(std::memory_order_relaxed);
  std::uint64_t r = readPos_.load(std::memory_order_acquire);
  // With capacity 8, w 14 and r 9, five frames are waiting and three fit; at is 6, so two go to
  // slots 6 and 7 and the third to slot 0.
  std::size_t space = capacityFrames() - static_cast<std::size_t>(w - r);
  std::size_t n = std::min(frames, space);
  std::size_t at = static_cast<std::size_t>(w) & mask_;
  std::size_t first = std::min(n, capacityFrames() - at);
  std::memcpy(&buf_[at * channels_], data, first * channels_ * sizeof(float));
  if (n > first)
    std::memcpy(&buf_[0], data + first * channels_, (n - first) * channels_ * sizeof(float));
  writePos_.store(w + n, std::memory_order_release);
  return n;
}

std::size_t AudioRing::read(float* out, std::size_t frames) {
  std::uint64_t r = readPos_.load(std::memory_order_relaxed);
  // Acquire pairs with the writer's release store, so the samples counted here are visible before
  // they are copied.
  std::uint64_t w = writePos_.load(std::memory_order_acquire);
  std::size_t n = std::min(frames, static_cast<std::size_t>(w - r));
  std::size_t at = static_cast<std::size_t>(r) & mask_;
  std::size_t first = std::min(n, capacityFrames() - at);
  std::memcpy(out, &buf_[at * channels_], first * channels_ * sizeof(float));
  if (n > first)
    std::memcpy(out + first * channels_, &buf_[0], (n - first) * channels_ * sizeof(float));
  readPos_.store(r + n, std::memory_order_release);
  return n;
}

}  // namespace platform
