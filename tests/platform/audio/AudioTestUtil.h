#pragma once
// Helpers for the audio tests: waiting for worker threads, making and measuring signals.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"

namespace audiotest {

// Runs the loop's posted completions until no work is in flight and nothing is posted.
inline bool runUntilIdle(double timeoutSec = 30) {
  auto& loop = platform::AppLoop::instance();
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSec);
  while (loop.pendingWork() > 0 || loop.hasPosted()) {
    loop.runPosted();
    if (std::chrono::steady_clock::now() > until) return false;
    if (!loop.hasPosted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Interleaved sine, the same on every channel.
inline std::vector<float> sine(std::size_t frames, double hz, double amp, int rate = 44100,
                               int channels = 2) {
  std::vector<float> v(frames * channels);
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[i * channels + c] = static_cast<float>(amp * std::sin(2 * M_PI * hz * i / rate));
  return v;
}

// Frequency from the upward zero crossings of one channel (interpolated).
inline double frequency(const float* x, std::size_t frames, int channel = 0, int channels = 2,
                        int rate = 44100) {
  double first = -1, last = -1;
  int count = 0;
  for (std::size_t i = 1; i < frames; ++i) {
    float a = x[(i - 1) * channels + channel], b = x[i * channels + channel];
    if (a < 0 && b >= 0) {
      double t = (i - 1) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  return count > 1 ? (count - 1) * rate / (last - first) : 0;
}

inline double peak(const float* x, std::size_t frames, int channel = 0, int channels = 2) {
  double p = 0;
  for (std::size_t i = 0; i < frames; ++i)
    p = std::max(p, std::abs((double)x[i * channels + channel]));
  return p;
}

inline double rms(const float* x, std::size_t frames, int channel = 0, int channels = 2) {
  double s = 0;
  for (std::size_t i = 0; i < frames; ++i)
    s += (double)x[i * channels + channel] * x[i * channels + channel];
  return frames ? std::sqrt(s / frames) : 0;
}

// Every audio test runs in a fresh runtime: a deviceless engine and an empty loop. It ends
// with no decoding or encoding left in flight.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Log::setQuiet(true); }
  void TearDown() override { EXPECT_TRUE(runUntilIdle()); }
  std::vector<float> pull(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    platform::AudioEngine::instance().pull(out.data(), frames);
    return out;
  }
};

}  // namespace audiotest
