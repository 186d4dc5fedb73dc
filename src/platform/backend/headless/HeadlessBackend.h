#pragma once
// An off-screen stage of any size on a virtual clock: tests, benchmarks and the program's
// --headless mode. Time moves only when advance() is called; it then runs every timer and
// frame that falls inside, in order, exactly on time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/headless/HeadlessDeviceServices.h"
#include "platform/core/Clock.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/VirtualClock.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DamageRegion.h"
#include "platform/display/Stage.h"

namespace platform {

class HeadlessBackend {
 public:
  HeadlessBackend(int width, int height);
  ~HeadlessBackend();
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  Stage& stage() { return *stage_; }
  // What the app asked of the device (browser, file chooser, screen), and its answers.
  HeadlessDeviceServices& services() { return *services_; }
  double now() const { return clock_.nowMs(); }
  void resize(int width, int height);

  // Runs ms of virtual time: timers, worker completions, service pumps and frames.
  void advance(double ms);
  // Advances frame by frame until done() is true, giving worker threads and network
  // peers real time to answer; false when maxRealMs passed first.
  bool runUntil(const std::function<bool()>& done, double maxRealMs = 10000);
  // Waits (advancing frames) until no worker work is in flight and nothing is posted.
  bool settle(double maxRealMs = 10000);

  // The stage as drawn now.
  // Draws what changed since the last render (everything the first time).
  Ref<BitmapData> render();
  // The pixels the last render drew again.
  const DamageRegion& lastDamage() const { return lastDamage_; }
  bool writePng(const std::string& path);
  std::uint32_t pixel(int x, int y);  // unpremultiplied 0xAARRGGBB
  std::uint64_t framesDrawn() const { return framesDrawn_; }

 private:
  // The runtime this backend made because none was current (a benchmark, a small tool);
  // the program and the test runner make their own.
  std::unique_ptr<Runtime> ownRuntime_;
  VirtualClock clock_;
  Ref<Stage> stage_;
  std::unique_ptr<HeadlessDeviceServices> services_;
  Ref<BitmapData> surface_;
  DamageRegion lastDamage_;
  double nextFrame_ = 0;
  std::uint64_t framesDrawn_ = 0;
  void step(double target);
};

}  // namespace platform
