#pragma once
// Turns the app loop the way the program does, until a condition holds or a real-time
// limit passes (the limit only ends a test that would otherwise never finish).

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/AppLoop.h"

namespace kvtest {

inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::AppLoop::instance().runServices();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void pumpFor(double seconds) {
  pumpUntil([] { return false; }, seconds);
}

// A few turns with no condition, for checking that nothing more happens once everything that
// could cause it has ended.
inline void pumpTurns(int turns = 5) {
  for (int i = 0; i < turns; ++i) {
    platform::AppLoop::instance().runServices();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace kvtest
