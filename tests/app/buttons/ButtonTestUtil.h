#pragma once
// Shared bits of the button tests: a stage whose scale follows its height the way the hub
// sets it, and a recorder of the times at which a button raised an event.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Utils.h"
#include "platform/core/AppLoop.h"
#include "platform/core/EventDispatcher.h"
#include "platform/testing/Driver.h"

namespace buttons_test {

// A headless stage of the given size with Utils' scale set from its height, as at
// start-up; the two multipliers are put back afterwards.
class ButtonStage {
 public:
  explicit ButtonStage(int width = 1280, int height = 800) : driver(width, height) {
    Utils::scaleMultiplier = height / 800.0;
    Utils::FontSizeScaleMultiplier = 1;
  }
  ~ButtonStage() {
    Utils::scaleMultiplier = savedScale_;
    Utils::FontSizeScaleMultiplier = savedFont_;
  }
  platform::testing::Driver driver;

 private:
  double savedScale_ = Utils::scaleMultiplier;
  double savedFont_ = Utils::FontSizeScaleMultiplier;
};

// Times (driver clock, ms) of every event of one type raised on a dispatcher.
class EventLog {
 public:
  EventLog(platform::EventDispatcher& source, const std::string& type,
           platform::testing::Driver& d) {
    sub_ = source.on(type, [this, &d](platform::Event&) { at.push_back(d.now()); });
  }
  std::size_t count() const { return at.size(); }
  // Times relative to t0.
  std::vector<double> since(double t0) const {
    std::vector<double> v;
    for (double t : at) v.push_back(t - t0);
    return v;
  }
  std::vector<double> at;

 private:
  platform::Subscription sub_;
};

inline bool nothingScheduled() {
  return platform::AppLoop::instance().nextDue() == std::numeric_limits<double>::infinity();
}

}  // namespace buttons_test
