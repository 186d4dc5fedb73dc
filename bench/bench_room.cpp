// The Computer Room as a person uses it, headless at the stage size given (1280 × 800 and
// 1920 × 1080), with changed-region drawing:
//   PlayButtonLook   Play pressed (the button shows Stop and the sound starts), then Stop:
//                    the time of one press and the frame it changes
//   PlayingFrame     one 60 fps frame while the room plays: its tick, the sound it makes and
//                    the frame drawn
// Times are per press or per frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "StoredKeys.h"
#include "Utils.h"
#include "applications/kvApp/DocClassAndroid.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"
#include "synth/Synthesizer.h"

namespace {

struct Room {
  platform::Runtime runtime;
  std::string root;
  std::unique_ptr<platform::testing::Driver> driver;
  kvApp::DocClassAndroid* hub = nullptr;
  synth::Synthesizer* synth = nullptr;

  Room(int width, int height) {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-bench-room-XXXXXX";
    root = mkdtemp(tmpl);
    platform::Files::setDataDir(root + "/data");
    platform::Files::setCacheDir(root + "/cache");
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
    driver = std::make_unique<platform::testing::Driver>(width, height);
    auto app = platform::make<kvApp::DocClassAndroid>(driver->stage());
    hub = app.get();
    driver->advance(20);
    driver->click(*hub->homeButtons()[0]);
    driver->advance(100);
    synth = dynamic_cast<synth::Synthesizer*>(hub->mcComputerRoom());
    driver->backend().render();
  }
  ~Room() {
    driver.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

void PlayButtonLook(benchmark::State& state) {
  Room room(int(state.range(0)), int(state.range(1)));
  if (!room.synth) {
    state.SkipWithError("no Computer Room");
    return;
  }
  for (auto _ : state) {
    auto* button = room.synth->isPlaying() ? room.synth->btnStop() : room.synth->btnPlay();
    room.driver->click(*button);
    room.driver->backend().render();
  }
}
BENCHMARK(PlayButtonLook)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void PlayingFrame(benchmark::State& state) {
  Room room(int(state.range(0)), int(state.range(1)));
  if (!room.synth) {
    state.SkipWithError("no Computer Room");
    return;
  }
  room.driver->click(*room.synth->btnPlay());
  for (auto _ : state) {
    room.driver->advance(platform::AppLoop::kFrameMs);
    benchmark::DoNotOptimize(room.driver->pullAudio(735));
    room.driver->backend().render();
  }
}
BENCHMARK(PlayingFrame)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
