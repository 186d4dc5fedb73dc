#pragma once
// The loop's time source in milliseconds: real in the window backend, virtual (advanced
// by the test driver) in the headless one.

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double nowMs() const = 0;
};

}  // namespace platform

