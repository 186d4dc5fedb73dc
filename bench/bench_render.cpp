// Rendering cost of a full 1920 × 1080 stage: 1,000 shapes and 100 text fields.
//   ChangedFrame      one shape moves each frame: only around it is drawn again
//   UnchangedFrame    a frame tick with nothing changed: nothing is drawn
//   ChangedFrameOutlinedText  as ChangedFrame, every text field with a glow outline
//   EverythingMovingFrame     every shape moves by a fraction of a pixel each frame, so
//                             none of them can reuse the pixels of the last frame
// Times are per frame.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/AppLoop.h"
#include "platform/display/Shape.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace {

using namespace platform;

constexpr int kWidth = 1920, kHeight = 1080;

struct Scene {
  HeadlessBackend backend{kWidth, kHeight};
  std::vector<Ref<Shape>> shapes;
  std::vector<Ref<TextField>> texts;

  explicit Scene(bool outlinedText = false) {
    Stage& stage = backend.stage();
    for (int i = 0; i < 1000; ++i) {
      auto s = make<Shape>();
      Graphics& g = s->graphics();
      double w = 20 + i % 7 * 10, h = 15 + i % 5 * 8;
      std::uint32_t colour = 0x203040 + std::uint32_t(i) * 0x010307;
      switch (i % 4) {
        case 0:
          g.lineStyle(1, 0x000000);
          g.beginFill(colour);
          g.drawRect(0, 0, w, h);
          break;
        case 1:
          g.beginFill(colour, 0.8);
          g.drawRoundRect(0, 0, w, h, 8);
          break;
        case 2:
          g.lineStyle(2, 0x333333);
          g.beginFill(colour);
          g.drawCircle(w / 2, w / 2, w / 2);
          break;
        case 3:
          g.beginGradientFill(GradientType::Linear, {colour, 0xffffff}, {1, 1}, {0, 255},
                              Graphics::createGradientBox(w, h, 0.5));
          g.drawRect(0, 0, w, h);
          break;
      }
      g.endFill();
      s->setPosition((i * 37) % (kWidth - 80), (i * 53) % (kHeight - 60));
      stage.addChild(s);
      shapes.push_back(s);
    }
    for (int i = 0; i < 100; ++i) {
      auto t = make<TextField>();
      t->setDefaultTextFormat(TextFormat("Lato", 14, 0x111111));
      t->setAutoSize(TextFieldAutoSize::Left);
      t->setText("Track " + std::to_string(i + 1) + " — loop, 120 bpm");
      t->setPosition((i * 191) % (kWidth - 200), (i * 97) % (kHeight - 30));
      if (outlinedText) {
        GlowFilter outline;
        outline.color = 0xffffff;
        outline.blurX = outline.blurY = 1;
        outline.strength = 999;
        t->setFilters({outline});
      }
      stage.addChild(t);
      texts.push_back(t);
    }
    backend.render();
  }

  // One turn of the program's loop: the frame tick, then a render if anything changed.
  void frame() {
    AppLoop::instance().runFrame();
    if (DisplayObject::renderNeeded()) backend.render();
  }
};

void changedFrames(benchmark::State& state, bool outlinedText) {
  Scene scene(outlinedText);
  std::uint64_t drawn = scene.backend.framesDrawn();
  int n = 0;
  for (auto _ : state) {
    // One shape steps a pixel back and forth: every frame has exactly one change.
    scene.shapes[0]->setX(n % 2 ? 100 : 101);
    ++n;
    scene.frame();
  }
  state.counters["drawn"] = double(scene.backend.framesDrawn() - drawn) / double(n);
}

void BM_ChangedFrame(benchmark::State& state) {
  changedFrames(state, false);
}
void BM_ChangedFrameOutlinedText(benchmark::State& state) {
  changedFrames(state, true);
}

void BM_EverythingMovingFrame(benchmark::State& state) {
  Scene scene;
  int n = 0;
  for (auto _ : state) {
    double dx = ++n % 2 ? 0.25 : -0.25;
    for (auto& s : scene.shapes) s->setX(s->x() + dx);
    scene.frame();
  }
}

void BM_UnchangedFrame(benchmark::State& state) {
  Scene scene;
  std::uint64_t drawn = scene.backend.framesDrawn();
  int n = 0;
  for (auto _ : state) {
    scene.frame();
    ++n;
  }
  state.counters["drawn"] = double(scene.backend.framesDrawn() - drawn) / double(n);
}

BENCHMARK(BM_ChangedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangedFrameOutlinedText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EverythingMovingFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
