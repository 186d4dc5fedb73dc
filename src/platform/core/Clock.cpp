/*
 * Measures elapsed milliseconds on the steady clock, so a change of the system time cannot make it
 * jump; 2,500,000 ns after construction reads as 2.5.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include "platform/core/RealClock.h"

namespace platform {
namespace {
long long steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : startNs_(steadyNs()) {}
double RealClock::nowMs() const { return (steadyNs() - startNs_) / 1e6; }

}  // namespace platform
