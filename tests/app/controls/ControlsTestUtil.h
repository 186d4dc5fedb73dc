#pragma once
// Shared bits of the controls tests: a headless stage with a hub root on it (the overlays
// reach the stage and its resize event through the hub) and the scale set from the stage
// height as at start-up, and a recorder of the events a control raised, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils.h"
#include "applications/DocClassBaseMaster.h"
#include "platform/core/AppLoop.h"
#include "platform/core/EventDispatcher.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

namespace controls_test {

constexpr double kFrame = platform::AppLoop::kFrameMs;

class ControlsStage {
 public:
  explicit ControlsStage(int width = 1280, int height = 800) : driver(width, height) {
    Utils::scaleMultiplier = height / 800.0;
    Utils::FontSizeScaleMultiplier = 1;
    hub = platform::make<DocClassBaseMaster>(driver.stage());
  }
  ~ControlsStage() {
    hub->destroy();
    hub = nullptr;
    Utils::scaleMultiplier = savedScale_;
    Utils::FontSizeScaleMultiplier = savedFont_;
  }
  platform::Stage& stage() { return driver.stage(); }
  // Runs n frames.
  void frames(int n) { driver.advance(n * kFrame); }

  platform::testing::Driver driver;
  platform::Ref<DocClassBaseMaster> hub;

 private:
  double savedScale_ = Utils::scaleMultiplier;
  double savedFont_ = Utils::FontSizeScaleMultiplier;
};

// The types of the events raised on a dispatcher, in order, for the types asked for.
class EventLog {
 public:
  EventLog(platform::EventDispatcher& source, std::initializer_list<const char*> types) {
    for (const char* t : types)
      subs_.push_back(source.on(t, [this](platform::Event& e) { seen.push_back(e.type()); }));
  }
  std::size_t count(const std::string& type) const {
    std::size_t n = 0;
    for (const auto& t : seen) n += t == type;
    return n;
  }
  std::vector<std::string> seen;

 private:
  std::vector<platform::Subscription> subs_;
};

}  // namespace controls_test
