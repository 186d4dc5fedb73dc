// The Computer Room's cost per block: one 2048-frame answer to the sample request (about
// 46 ms of sound), as a share of the time the block lasts. "block_pct" is that share in
// percent: 1 means computing the block takes 1 % of its own duration.
//   generate: the synthesizer's handler alone, all knobs in use, the sequence stepping
//   mix:      the same block pulled through the mixer (request, mixing, formula text)
// And the loop export's two slow steps, for its longest usual case (a 32-step loop at 120,
// 16 times: about 2 min 8 s of sound): rendering the WAV bytes, and encoding them to MP3.
// "x_realtime" is how many times faster than the sound lasts.
// Every benchmark keeps its store and cache in a temporary folder of its own.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"
#include "synth/LoopExport.h"
#include "synth/Synthesizer.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBlockSeconds =
    static_cast<double>(synth::Synthesizer::kBlockFrames) / AudioFormat::kSampleRate;

// A runtime with a data and a cache folder of the benchmark's own, gone with it: nothing
// here reads or writes the user's store.
struct Sandbox {
  Sandbox() {
    Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-bench-synth-XXXXXX";
    root = mkdtemp(tmpl);
    Files::setDataDir(root + "/data");
    Files::setCacheDir(root + "/cache");
  }
  ~Sandbox() {
    KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  Runtime runtime;
  std::string root;
};

// A room on a stage, playing a four-step pattern fast enough to change step in most blocks,
// with the modulation oscillator in use.
struct PlayingRoom {
  PlayingRoom() {
    room = make<synth::Synthesizer>();
    d.stage().addChild(room);
    room->depth()->setLevel(0.7);
    room->rate()->setLevel(0.3);
    room->pitch()->setLevel(0.62);
    room->stepperTempo()->setValue(300);
    for (int s = 0; s < 4; ++s) room->sequencer()->doNotePress(s, s * 3);
    d.click(*room->btnPlay());
  }
  ~PlayingRoom() { room->destroy(); }
  Sandbox sandbox;
  testing::Driver d;
  Ref<synth::Synthesizer> room;
};

// Wall time spent in the loop over the sound it made, in percent.
void setShare(benchmark::State& state, Clock::time_point start) {
  const double spent = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["block_pct"] =
      100 * spent / (static_cast<double>(state.iterations()) * kBlockSeconds);
}

void BM_SynthGenerateBlock(benchmark::State& state) {
  PlayingRoom r;
  std::vector<float> buffer(SampleDataEvent::kMaxFrames * 2);
  const auto start = Clock::now();
  for (auto _ : state) {
    SampleDataEvent e(buffer.data(), 0, nullptr);
    r.room->sineWavGenerator(e);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  setShare(state, start);
}
BENCHMARK(BM_SynthGenerateBlock)->Unit(benchmark::kMicrosecond);

void BM_SynthMixBlock(benchmark::State& state) {
  PlayingRoom r;
  std::vector<float> out(synth::Synthesizer::kBlockFrames * 2);
  const auto start = Clock::now();
  for (auto _ : state) {
    AudioEngine::instance().pull(out.data(), synth::Synthesizer::kBlockFrames);
    benchmark::DoNotOptimize(out.data());
  }
  setShare(state, start);
}
BENCHMARK(BM_SynthMixBlock)->Unit(benchmark::kMicrosecond);

// A 32-step loop of varied notes at 120 with every knob in use, played 16 times.
synth::ToneGenerator::Settings longExport() {
  synth::ToneGenerator::Settings s;
  s.volume = 0.18, s.pitch = 0.62, s.rate = 0.3, s.depth = 0.5;
  s.tempo = 120;
  s.activeSteps = 32;
  for (int i = 0; i < 32; ++i) s.notes[static_cast<std::size_t>(i)] = 30 + (i * 5) % 13;
  return s;
}
constexpr int kExportTimes = 16;

void setRealtime(benchmark::State& state, Clock::time_point start) {
  const double spent = std::chrono::duration<double>(Clock::now() - start).count();
  const double sound =
      static_cast<double>(synth::LoopExport::frameCount(longExport(), kExportTimes)) /
      AudioFormat::kSampleRate;
  state.counters["x_realtime"] = static_cast<double>(state.iterations()) * sound / spent;
}

void BM_ExportRenderWav(benchmark::State& state) {
  Sandbox sandbox;
  const auto settings = longExport();
  const auto start = Clock::now();
  for (auto _ : state) {
    std::vector<std::uint8_t> wav = synth::LoopExport::renderWav(settings, kExportTimes);
    benchmark::DoNotOptimize(wav.data());
  }
  setRealtime(state, start);
}
BENCHMARK(BM_ExportRenderWav)->Unit(benchmark::kMillisecond);

void BM_ExportEncodeMp3(benchmark::State& state) {
  Sandbox sandbox;
  const std::vector<std::uint8_t> wav = synth::LoopExport::renderWav(longExport(), kExportTimes);
  const auto start = Clock::now();
  for (auto _ : state) {
    std::vector<std::uint8_t> mp3;
    std::string error;
    if (!Mp3Encoder::encode(wav, 0, mp3, error, [](int) { return true; })) {
      state.SkipWithError(("encode failed: " + error).c_str());
      break;
    }
    benchmark::DoNotOptimize(mp3.data());
  }
  setRealtime(state, start);
}
BENCHMARK(BM_ExportEncodeMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
