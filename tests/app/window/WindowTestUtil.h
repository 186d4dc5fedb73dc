#pragma once
// Shared bits of the window toolkit's tests: a headless stage with the cursor manager
// started on it (windows register with it when they are made), an owner that records what
// its windows ask of it, and contents of a given size, with or without their own end.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Utils.h"
#include "objects/KVClip.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/testing/Driver.h"
#include "window/CursorManager.h"
#include "window/Win.h"
#include "window/WinContent.h"
#include "window/WindowOwner.h"

namespace window_test {

class WindowStage {
 public:
  explicit WindowStage(int width = 1280, int height = 800) : driver(width, height) {
    Utils::scaleMultiplier = 1;
    Utils::FontSizeScaleMultiplier = 1;
    window::CursorManager::instance().init(driver.stage());
  }
  ~WindowStage() {
    Utils::scaleMultiplier = savedScale_;
    Utils::FontSizeScaleMultiplier = savedFont_;
  }

  // A window of the type at (x, y), w × h, on the stage.
  platform::Ref<window::Win> add(const std::string& type, double x, double y, double w, double h,
                                 window::WindowOwner* owner = nullptr) {
    auto win = platform::make<window::Win>(owner, type);
    win->setPosition(x, y);
    win->setWindowWidth(w);
    win->setWindowHeight(h);
    driver.stage().addChild(win);
    frame();
    return win;
  }
  // One display frame (ticks, then drawing).
  void frame() { driver.advance(platform::AppLoop::kFrameMs + 0.5); }
  // A person moves the pointer there and lets a frame pass before anything else.
  void moveTo(double x, double y) {
    driver.move(x, y);
    frame();
  }

  platform::testing::Driver driver;

 private:
  double savedScale_ = Utils::scaleMultiplier;
  double savedFont_ = Utils::FontSizeScaleMultiplier;
};

// An owner that only writes down what its windows ask.
class RecordingOwner : public window::WindowOwner {
 public:
  void makeActive(const std::string& name, const std::optional<std::string>& leave) override {
    activated.push_back(name);
    leaves.push_back(leave);
  }
  void closeWindow(window::Win& win) override { closed.push_back(&win); }

  std::vector<std::string> activated;
  std::vector<std::optional<std::string>> leaves;
  std::vector<window::Win*> closed;
};

// A plain block of colour, w × h: content that offers nothing beyond being drawn.
inline platform::Ref<KVClip> block(double w, double h, const std::string& colour = "7fb2e5") {
  auto b = Utils::fill(colour);
  b->setWidth(w);
  b->setHeight(h);
  return b;
}

// Content that counts its end and (when it has one) its destroy.
class CountingContent : public KVClip, public window::WinContent {
 public:
  explicit CountingContent(bool withDestroy, bool endThrows = false)
      : withDestroy_(withDestroy), endThrows_(endThrows) {
    addChild(block(120, 80));
  }
  void end() override {
    ++ends;
    if (endThrows_) throw std::runtime_error("stop failed");
  }
  bool hasDestroy() const override { return withDestroy_; }
  void destroyContent() override { ++destroys; }
  int ends = 0, destroys = 0;

 private:
  bool withDestroy_, endThrows_;
};

}  // namespace window_test
