/*
 * Runs the app without a window and on simulated time. The clock moves only in step(), which
 * advance() repeats up to its target; runUntil() and settle() add short real sleeps, so that
 * worker threads get time to finish. Drawing happens on request: render() repaints the damaged
 * parts of a surface it keeps, and pixel() and writePng() read from that surface.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/display/Renderer.h"
#include "platform/net/SoundFetcher.h"
#include "platform/system/DeviceServices.h"

namespace platform {

// A Runtime is made only if there is no current one. It must exist before the body runs, because
// the audio devices are taken from Runtime::current().
HeadlessBackend::HeadlessBackend(int width, int height)
    : ownRuntime_(Runtime::currentOrNull() ? nullptr : std::make_unique<Runtime>()) {
  AppLoop::instance().setClock(&clock_);
  HeadlessAudio::install();
  SoundFetcher::install();
  nextFrame_ = AppLoop::kFrameMs;
  stage_ = make<Stage>(width, height);
  // Browser, file picker and clipboard record what they are asked instead of acting.
  services_ = std::make_unique<HeadlessDeviceServices>(*stage_);
  DeviceServices::install(services_.get());
}

HeadlessBackend::~HeadlessBackend() {
  // The stage closes first, while services, audio and clock are still installed.
  stage_->close();
  stage_ = nullptr;
  DeviceServices::uninstall(services_.get());
  HeadlessAudio::uninstall();
  AppLoop::instance().setClock(nullptr);
}

void HeadlessBackend::resize(int width, int height) {
  stage_->setSize(width, height);
}

void HeadlessBackend::step(double target) {
  AppLoop& loop = AppLoop::instance();
  // The earliest moment wins, so nothing due in between is jumped over: with a timer at 12, a
  // frame at 20 and a target of 100, the clock goes to 12 first.
  double next = std::min({loop.nextDue(), nextFrame_, target});
  // The clock is not turned back for a timer that is overdue.
  if (next > clock_.nowMs()) clock_.set(next);
  loop.runServices();
  if (clock_.nowMs() >= nextFrame_) {
    // Counting from the frame's due time, not from the present, keeps frames evenly spaced.
    nextFrame_ += AppLoop::kFrameMs;
    loop.runFrame();
  }
}

void HeadlessBackend::advance(double ms) {
  double target = clock_.nowMs() + ms;
  AppLoop& loop = AppLoop::instance();
  // Everything already due (or posted) runs even when ms is 0.
  loop.runServices();
  while (clock_.nowMs() < target) step(target);
  loop.runServices();
}

bool HeadlessBackend::runUntil(const std::function<bool()>& done, double maxRealMs) {
  auto start = std::chrono::steady_clock::now();
  while (!done()) {
    double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The limit is in real time, while each round moves the simulated clock by one frame.
    if (elapsed > maxRealMs) return false;
    advance(AppLoop::kFrameMs);
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool HeadlessBackend::settle(double maxRealMs) {
  AppLoop& loop = AppLoop::instance();
  // Both are checked, since finished work may have posted a result that has not run yet.
  return runUntil([&] { return loop.pendingWork() == 0 && !loop.hasPosted(); }, maxRealMs);
}

Ref<BitmapData> HeadlessBackend::render() {
  int w = stage_->stageWidth(), h = stage_->stageHeight();
  DamageRegion region;
  region.setBounds(w, h);
  // A new surface holds no earlier picture, so all of it counts as damaged; otherwise only the
  // collected changes are redrawn.
  if (!surface_ || surface_->width() != w || surface_->height() != h) {
    surface_ = make<BitmapData>(w, h, false, 0xffffffff);
    region.addAll();
  } else {
    Renderer::collectDamage(*stage_, region);
  }
  lastDamage_ = region;
  if (!region.empty()) {
    cairo_t* cr = cairo_create(surface_->surface());
    Renderer::renderDamaged(*stage_, cr, region);
    cairo_destroy(cr);
    cairo_surface_flush(surface_->surface());
    ++framesDrawn_;
  }
  // Cleared after drawing, because pixel() uses this flag to tell whether the surface is out of
  // date.
  DisplayObject::clearRenderNeeded();
  return surface_;
}

bool HeadlessBackend::writePng(const std::string& path) {
  return render()->writePng(path);
}

std::uint32_t HeadlessBackend::pixel(int x, int y) {
  if (DisplayObject::renderNeeded() || !surface_) render();
  return surface_->getPixel32(x, y);
}

}  // namespace platform
