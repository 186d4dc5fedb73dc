// Cost of symbol art: loading the files and drawing their cached pixel copies.
//   LoadHomeCold / LoadComputerRoomCold   the symbols each screen creates, from files
//                                         never measured before (an empty cache folder)
//   LoadHomeWarm / LoadComputerRoomWarm   the same once they were measured (a later start)
//                                         Each load runs in a runtime of its own.
//   CachedArtFrame                        the Computer Room's art on a 1280 × 800 stage at
//                                         a scale just under the copies' own (0.999879,
//                                         what rounding the cache scale leaves over),
//                                         redrawn whole each frame
// Load times are per set of symbols, frame times per frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/system/Files.h"

namespace {

using namespace platform;

const std::vector<std::string> kHome = {"BtnComputerRoom", "BtnMixerRecorder", "BtnTranscriber",
                                        "BtnKVWebsite", "BtnBrivvle"};
const std::vector<std::string> kComputerRoom = {"ComputerRoom", "ComputerRoomKnob", "PlayButton",
                                                "StopButton"};

// A cache folder of the benchmark's own, removed afterwards.
struct CacheFolder {
  std::string path = std::filesystem::temp_directory_path().string() + "/kv_bench_symbols_" +
                     std::to_string(getpid());
  CacheFolder() { std::filesystem::remove_all(path); }
  ~CacheFolder() { std::filesystem::remove_all(path); }
  void use() const {
    Files::setCacheDir(path);
    Log::setQuiet(true);  // placeholders of app classes stand empty here
  }
};

// Each load runs in a fresh runtime, as a start of the program does.
void load(benchmark::State& state, const std::vector<std::string>& names, bool warm) {
  CacheFolder cache;
  std::optional<Runtime> runtime;
  runtime.emplace();
  cache.use();
  for (auto& n : names) SymbolLibrary::instance().create(n);
  for (auto _ : state) {
    state.PauseTiming();
    runtime.reset();
    if (!warm) std::filesystem::remove_all(cache.path);
    runtime.emplace();
    cache.use();
    state.ResumeTiming();
    for (auto& n : names) benchmark::DoNotOptimize(SymbolLibrary::instance().create(n));
  }
}

void BM_LoadHomeCold(benchmark::State& state) {
  load(state, kHome, false);
}
void BM_LoadHomeWarm(benchmark::State& state) {
  load(state, kHome, true);
}
void BM_LoadComputerRoomCold(benchmark::State& state) {
  load(state, kComputerRoom, false);
}
void BM_LoadComputerRoomWarm(benchmark::State& state) {
  load(state, kComputerRoom, true);
}

void BM_CachedArtFrame(benchmark::State& state) {
  HeadlessBackend backend(1280, 800);
  CacheFolder cache;
  cache.use();
  Ref<Symbol> room = SymbolLibrary::instance().create("ComputerRoom");
  room->setScaleX(0.999879);
  room->setScaleY(0.999879);
  backend.stage().addChild(room);
  // Past the first frames, so every part has its copy.
  for (int i = 0; i < 3; ++i) {
    room->setX(i % 2);
    AppLoop::instance().runFrame();
    backend.render();
  }
  int n = 0;
  for (auto _ : state) {
    room->setX(++n % 2);  // a whole pixel: the copies stay where they were drawn
    AppLoop::instance().runFrame();
    backend.render();
  }
}

BENCHMARK(BM_LoadHomeCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHomeWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadComputerRoomCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadComputerRoomWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedArtFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
