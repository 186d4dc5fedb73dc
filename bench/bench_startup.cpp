// Start-up: from nothing to the home screen's first frame, with the embedded companion
// server, as the program does it (a fresh runtime, data and cache folders, the hub).
//   HeadlessFirstFrame   the headless backend: first frame rendered into memory
//   WindowFirstFrame     a real window (skipped without a display): first frame shown
// Times are wall-clock milliseconds per start. (Frames that change little: bench_render.)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ServerSettings.h"
#include "applications/kvApp/DocClassAndroid.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/system/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a start of the program has before its backend: a fresh runtime, fresh data and cache
// folders (removed afterwards) and the embedded server.
struct Start {
  platform::Runtime runtime;
  std::string root;
  Start() {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-bench-start-XXXXXX";
    root = mkdtemp(tmpl);
    platform::Files::setDataDir((std::filesystem::path(root) / "data").string());
    platform::Files::setCacheDir((std::filesystem::path(root) / "cache").string());
    ServerSettings::configure("");
  }
  ~Start() {
    ServerSettings::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void HeadlessFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto start = Clock::now();
    {
      Start program;
      platform::HeadlessBackend backend(1280, 800);
      auto root = platform::make<kvApp::DocClassAndroid>(backend.stage());
      root = nullptr;
      backend.advance(0);
      backend.render();
      state.SetIterationTime(ms(start, Clock::now()) / 1000);
    }
  }
}
BENCHMARK(HeadlessFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void WindowFirstFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  for (auto _ : state) {
    auto start = Clock::now();
    Start program;
    platform::SdlBackend backend;
    if (!backend.open()) {
      state.SkipWithError("cannot open a window");
      return;
    }
    auto root = platform::make<kvApp::DocClassAndroid>(backend.stage());
    root = nullptr;
    while (backend.framesDrawn() == 0) backend.turn();
    state.SetIterationTime(ms(start, Clock::now()) / 1000);
  }
}
BENCHMARK(WindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
