// The variable-rate player: blocks per second, as a multiple of real time, at rates 0.5,
// 1 and 1.7 (and in the octave modes). Each block is a whole sample request as the mixer
// makes it: the stored switch read, the block generated and written into the request; the
// "generator alone" rows leave the request out.
//   x_realtime  seconds of output made per second of work
// The song is a 5-minute synthesized piece unless KV_BENCH_MP3 names a file to use
// (bench/mp3pitch_side_by_side.sh does that, and times sox's speed effect on the same
// piece).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "StoredKeys.h"
#include "applications/transcriber/MP3Pitch.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "utils/UtilsAir.h"

using namespace platform;

namespace {

constexpr double kRate = 44100;

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

// Five minutes of a chord over a moving bass.
std::vector<float> piece(std::size_t frames) {
  std::vector<float> v(frames * 2);
  const double notes[] = {220, 261.63, 329.63, 392, 174.61, 246.94};
  for (std::size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / kRate;
    int bar = static_cast<int>(t / 2) % 6;
    double chord = 0;
    for (int k = 0; k < 3; ++k) chord += std::sin(2 * M_PI * notes[(bar + 2 * k) % 6] * t);
    double bass = std::sin(M_PI * notes[bar] * t) * std::exp(-3 * std::fmod(t, 0.5));
    v[2 * i] = static_cast<float>(0.15 * chord + 0.3 * bass);
    v[2 * i + 1] = static_cast<float>(0.15 * chord - 0.2 * bass);
  }
  return v;
}

const std::vector<std::uint8_t>& songMp3() {
  static const std::vector<std::uint8_t> mp3 = [] {
    Log::setQuiet(true);
    if (const char* path = std::getenv("KV_BENCH_MP3")) return readFile(path);
    std::vector<std::uint8_t> out;
    std::string error;
    Mp3Encoder::encode(WavWriter::encode(piece(44100 * 300)), 0, out, error, nullptr);
    return out;
  }();
  return mp3;
}

void waitForLoop() {
  auto& loop = AppLoop::instance();
  while (loop.pendingWork() > 0 || loop.hasPosted()) {
    loop.runPosted();
    if (!loop.hasPosted()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// A fresh runtime with a store of its own and the song decoded.
struct Setup {
  Setup() {
    dir = std::filesystem::temp_directory_path() / "kv_bench_mp3pitch";
    std::filesystem::create_directories(dir);
    Files::setDataDir((dir / "data").string());
    Files::setCacheDir((dir / "cache").string());
    song = make<Sound>();
    song->loadBytes(songMp3());
    waitForLoop();
  }
  ~Setup() {
    KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Runtime runtime;
  std::filesystem::path dir;
  Ref<Sound> song;
};

// Requests blocks from the player, bringing its position back into the song as an owner
// does. With generatorOnly the block is asked of the generator directly, without the
// request around it (the stored switch read, the copy into the request).
void run(benchmark::State& state, assets::MP3Pitch& player, std::int64_t songFrames, bool octave,
         bool generatorOnly) {
  std::vector<float> buffer(SampleDataEvent::kMaxFrames * 2);
  std::int64_t frames = 0;
  double busy = 0;
  for (auto _ : state) {
    auto a = std::chrono::steady_clock::now();
    if (generatorOnly) {
      frames +=
          octave ? player.octaveBlock(buffer.data()) : player.variableRateBlock(buffer.data());
    } else {
      SampleDataEvent e(buffer.data(), frames, nullptr);
      player.sampleData(e);
      frames += e.frames();
    }
    benchmark::DoNotOptimize(buffer.data());
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    if (player.mPosition() >= static_cast<double>(songFrames))
      player.setPosition(std::fmod(player.mPosition(), static_cast<double>(songFrames)));
  }
  state.counters["x_realtime"] = busy > 0 ? static_cast<double>(frames) / kRate / busy : 0;
  state.counters["block_ms_budget"] = assets::MP3Pitch::BLOCK_SIZE / (kRate / 1000);
}

// Args: the rate in hundredths; 1 for the generator alone.
void BM_MP3PitchResampling(benchmark::State& state) {
  Setup s;
  utils::UtilsAir::setStoredValue(StoredKeys::disablePitchShift, "0");
  assets::MP3Pitch player(s.song);
  player.setRate(static_cast<double>(state.range(0)) / 100);
  run(state, player, s.song->frames(), false, state.range(1) == 1);
  char label[48];
  std::snprintf(label, sizeof label, "rate %.2f%s", static_cast<double>(state.range(0)) / 100,
                state.range(1) ? ", generator alone" : "");
  state.SetLabel(label);
}
BENCHMARK(BM_MP3PitchResampling)
    ->ArgsProduct({{50, 100, 170}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Args: 0 half speed, 1 copy, 2 double speed; 1 for the generator alone.
void BM_MP3PitchOctave(benchmark::State& state) {
  Setup s;
  utils::UtilsAir::setStoredValue(StoredKeys::disablePitchShift, "1");
  assets::MP3Pitch player(s.song);
  player.setHalfSpeed(state.range(0) == 0);
  player.setDoubleSpeed(state.range(0) == 2);
  run(state, player, s.song->frames(), true, state.range(1) == 1);
  const char* names[] = {"half speed", "copy", "double speed"};
  state.SetLabel(std::string(names[state.range(0)]) + (state.range(1) ? ", generator alone" : ""));
}
BENCHMARK(BM_MP3PitchOctave)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
