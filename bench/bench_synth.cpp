// The Computer Room's cost per block: one 2048-frame answer to the sample request (about
// 46 ms of sound), as a share of the time the block lasts. "block_pct" is that share in
// percent: 1 means computing the block takes 1 % of its own duration.
//   generate: the synthesizer's handler alone, all knobs in use, the sequence stepping
//   mix:      the same block pulled through the mixer (request, mixing, formula text)

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/core/Log.h"
#include "platform/testing/Driver.h"
#include "synth/Synthesizer.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBlockSeconds =
    static_cast<double>(synth::Synthesizer::kBlockFrames) / AudioFormat::kSampleRate;

// A room on a stage, playing a four-step pattern fast enough to change step in most blocks,
// with the modulation oscillator in use.
struct PlayingRoom {
  PlayingRoom() {
    Log::setQuiet(true);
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

}  // namespace

BENCHMARK_MAIN();
