#pragma once

#include "platform/core/Clock.h"

namespace platform {

// Milliseconds of the steady clock since the object was made.
class RealClock : public Clock {
 public:
  RealClock();
  double nowMs() const override;

 private:
  long long startNs_;
};

}  // namespace platform
