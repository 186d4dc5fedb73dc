#pragma once
// The loop's time source in milliseconds: real in the window backend, virtual (advanced
// by the test driver) in the headless one.

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double nowMs() const = 0;
};

class RealClock : public Clock {
 public:
  RealClock();
  double nowMs() const override;

 private:
  long long startNs_;
};

class VirtualClock : public Clock {
 public:
  double nowMs() const override { return now_; }
  void set(double ms) { now_ = ms; }

 private:
  double now_ = 0;
};

}  // namespace platform
