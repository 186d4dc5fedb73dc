// Audio costs, each against the standard tool where there is one, in one run:
//   decoding a 5-minute MP3           vs  mpg123 -q -s FILE > /dev/null
//   encoding the same PCM to MP3      vs  lame at the encoder's settings
//   mixing one 2048-frame block with 16 playing channels
// The inputs are made here (a 5-minute synthesized piece) unless KV_BENCH_WAV and
// KV_BENCH_MP3 name files to use (bench/audio_side_by_side.sh does that).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Five minutes of chords, a bass line and a little noise: enough for the encoder to work at.
std::vector<float> piece(std::size_t frames) {
  std::vector<float> v(frames * 2);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
  const double notes[] = {220, 261.63, 329.63, 392, 174.61, 246.94};
  for (std::size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / 44100;
    int bar = static_cast<int>(t / 2) % 6;
    double env = std::exp(-3 * std::fmod(t, 0.5));
    double chord = 0;
    for (int k = 0; k < 3; ++k) chord += std::sin(2 * M_PI * notes[(bar + 2 * k) % 6] * t);
    double bass = std::sin(2 * M_PI * notes[bar] / 2 * t) * env;
    v[2 * i] = static_cast<float>(0.15 * chord + 0.3 * bass + noise(rng));
    v[2 * i + 1] = static_cast<float>(0.15 * chord - 0.2 * bass + noise(rng));
  }
  return v;
}

struct Inputs {
  std::string wavPath, mp3Path;
  std::vector<std::uint8_t> wav, mp3;
};

const Inputs& inputs() {
  static Inputs in = [] {
    Log::setQuiet(true);
    Inputs r;
    const char* wav = std::getenv("KV_BENCH_WAV");
    const char* mp3 = std::getenv("KV_BENCH_MP3");
    auto dir = std::filesystem::temp_directory_path();
    r.wavPath = wav ? wav : (dir / "kv_bench_5min.wav").string();
    r.mp3Path = mp3 ? mp3 : (dir / "kv_bench_5min.mp3").string();
    if (wav) {
      r.wav = readFile(r.wavPath);
    } else {
      r.wav = WavWriter::encode(piece(44100 * 300));
      writeFile(r.wavPath, r.wav);
    }
    if (mp3) {
      r.mp3 = readFile(r.mp3Path);
    } else {
      std::string error;
      Mp3Encoder::encode(r.wav, 0, r.mp3, error, nullptr);
      writeFile(r.mp3Path, r.mp3);
    }
    return r;
  }();
  return in;
}

double timeCommand(const std::string& cmd) {
  auto a = Clock::now();
  int rc = std::system(cmd.c_str());
  auto b = Clock::now();
  return rc == 0 ? seconds(a, b) : NAN;
}

void waitForLoop() {
  auto& loop = AppLoop::instance();
  while (loop.pendingWork() > 0 || loop.hasPosted()) {
    loop.runPosted();
    if (!loop.hasPosted()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void BM_Decode5MinMp3VsMpg123(benchmark::State& state) {
  Runtime runtime;  // every run starts from fresh services
  const Inputs& in = inputs();
  double ours = 0, theirs = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    auto a = Clock::now();
    Ref<Sound> s = make<Sound>();
    s->loadBytes(in.mp3);
    waitForLoop();
    auto b = Clock::now();
    frames = s->frames();
    ours += seconds(a, b);
    theirs += timeCommand("mpg123 -q -s '" + in.mp3Path + "' > /dev/null");
  }
  state.counters["ours_s"] = ours / state.iterations();
  state.counters["mpg123_s"] = theirs / state.iterations();
  state.counters["ratio"] = ours / theirs;
  state.counters["audio_s"] = frames / 44100.0;
}
BENCHMARK(BM_Decode5MinMp3VsMpg123)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Encode5MinVsLame(benchmark::State& state) {
  Runtime runtime;  // every run starts from fresh services
  const Inputs& in = inputs();
  std::string out = (std::filesystem::temp_directory_path() / "kv_bench_lame_out.mp3").string();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    // The encoder as the app runs it: a worker thread, completion posted to the loop.
    auto a = Clock::now();
    Ref<Mp3Encoder> enc = make<Mp3Encoder>(in.wav);
    enc->start();
    waitForLoop();
    auto b = Clock::now();
    benchmark::DoNotOptimize(enc->mp3Data().data());
    ours += seconds(a, b);
    // LAME's library defaults, spelled out for the command.
    theirs += timeCommand("lame --quiet --noreplaygain -b 128 -q 3 -m j '" + in.wavPath + "' '" +
                          out + "'");
  }
  state.counters["ours_s"] = ours / state.iterations();
  state.counters["lame_s"] = theirs / state.iterations();
  state.counters["ratio"] = ours / theirs;
  std::filesystem::remove(out);
}
BENCHMARK(BM_Encode5MinVsLame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sixteen loops of a 10-second decoded sound, each with its own volume and pan (the loop
// mixer's case); Arg(1) makes them generated streams answering 3072-frame requests.
void BM_Mix2048With16Channels(benchmark::State& state) {
  Runtime runtime;  // every run starts from fresh services
  AudioEngine& engine = AudioEngine::instance();
  bool generated = state.range(0) == 1;
  Ref<Sound> loop = make<Sound>();
  std::vector<Subscription> subs;
  std::vector<Ref<Sound>> sounds;
  if (!generated) {
    std::vector<std::uint8_t> mp3;
    std::string error;
    Mp3Encoder::encode(WavWriter::encode(piece(44100 * 10)), 0, mp3, error, nullptr);
    loop->loadBytes(mp3);
    waitForLoop();
  }
  std::vector<Ref<SoundChannel>> channels;
  for (int i = 0; i < 16; ++i) {
    SoundTransform t{0.3 + 0.04 * i, -1 + i / 7.5};
    if (generated) {
      Ref<Sound> s = make<Sound>();
      // A prepared block, so the figure is the mixer's and not the handler's arithmetic.
      auto block = std::make_shared<std::vector<float>>(piece(3072));
      subs.push_back(
          s->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [block](SampleDataEvent& e) {
            e.writeFloats(block->data(), static_cast<int>(block->size()));
          }));
      sounds.push_back(s);
      channels.push_back(s->play(0, 0, t));
    } else {
      channels.push_back(loop->play(i * 100.0, 1 << 30, t));
    }
  }
  std::vector<float> out(2048 * 2);
  for (auto _ : state) {
    engine.pull(out.data(), 2048);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["block_ms_budget"] = 2048 / 44.1;
  state.counters["channels"] = engine.channelCount();
  engine.stopAll();
}
BENCHMARK(BM_Mix2048With16Channels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
