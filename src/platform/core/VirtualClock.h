#pragma once

#include "platform/core/Clock.h"

namespace platform {

// Time that moves only when set: the headless backend advances it.
class VirtualClock : public Clock {
 public:
  double nowMs() const override { return now_; }
  void set(double ms) { now_ = ms; }

 private:
  double now_ = 0;
};

}  // namespace platform
