// Dragging a window across a 1920 × 1080 desktop of four windows, frame by frame.
//   DragFrame          the pointer moves 3 px, the window follows in the frame's tick and
//                      only the areas it leaves and enters are drawn again
//   DragFrameFullRedraw the same frame with the whole stage drawn again, as a renderer
//                      without changed regions would
// Times are per frame; "pixels" is the share of the stage drawn again.

#include <benchmark/benchmark.h>

#include <vector>

#include "Utils.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/display/RenderState.h"
#include "platform/testing/Driver.h"
#include "window/CursorManager.h"
#include "window/Win.h"
#include "window/WindowManager.h"

namespace {

using namespace platform;

constexpr int kWidth = 1920, kHeight = 1080;

struct Desktop {
  Runtime runtime;
  testing::Driver driver{kWidth, kHeight};
  Ref<window::WindowManager> manager;
  std::vector<Ref<window::Win>> windows;
  double x = 0;

  Desktop() {
    Utils::scaleMultiplier = 1;
    window::CursorManager::instance().init(driver.stage());
    manager = make<window::WindowManager>();
    driver.stage().addChild(manager);
    for (int i = 0; i < 4; ++i) {
      auto win = manager->newWindow();
      win->setWindowWidth(520);
      win->setWindowHeight(380);
      win->setTitle("Window " + std::to_string(i + 1));
      auto content = Utils::fill(i % 2 ? "d8e6f5" : "f5ecd8");
      content->setWidth(900);
      content->setHeight(700);
      win->contentInside(content);
      win->setPosition(100 + i * 330, 120 + i * 150);
      windows.push_back(win);
    }
    frame();
    // Press the top window's title and keep the button down.
    auto& top = *windows.back();
    x = top.x() + 200;
    driver.press(x, top.y() + 12);
    frame();
  }
  ~Desktop() {
    driver.release();
    manager->destroy();
    window::CursorManager::instance().destroy();
  }
  // One turn of the program's loop: the frame's ticks, then drawing what changed.
  void frame() {
    driver.advance(AppLoop::kFrameMs + 0.5);
    driver.backend().render();
  }
  // Back and forth across the stage, 3 px a frame.
  void step() {
    static constexpr double kLeft = 300, kRight = kWidth - 400;
    double dx = (int(x / 900) % 2) ? -3 : 3;
    x += dx;
    if (x < kLeft || x > kRight) x = kLeft;
    driver.move(x, windows.back()->y() + 12);
  }
};

void drag(benchmark::State& state, bool full) {
  Desktop d;
  double pixels = 0;
  int n = 0;
  for (auto _ : state) {
    d.step();
    if (full) RenderState::current()->everything();
    d.frame();
    pixels += double(d.driver.backend().lastDamage().area());
    ++n;
  }
  state.counters["pixels"] = pixels / n / (double(kWidth) * kHeight);
}

void BM_DragFrame(benchmark::State& state) { drag(state, false); }
void BM_DragFrameFullRedraw(benchmark::State& state) { drag(state, true); }

BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrameFullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
