// Decoding a song into a Sound, the way the app loads one (a worker thread decodes, the app
// thread stores what it posts), in time per second of decoded audio.
//
// The song is made here (five minutes of synthesized chords through the platform's WAV
// writer and MP3 encoder) unless KV_BENCH_MP3 names a file to decode instead. With a file
// the process does nothing else, so its peak memory and page faults are the decode's own
// (one decode; compare with mpg123 -q -w /dev/null on the same file):
//   KV_BENCH_MP3=song.mp3 /usr/bin/time -v taskset -c 3 bench_decode
// KV_BENCH_CHECKSUM=1 prints a checksum of every decoded sample, to compare builds with.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/Sound.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

using namespace platform;

namespace {

// Chords changing every two seconds over a decaying bass: music-like work for the codec.
std::vector<std::uint8_t> makeSong(double seconds) {
  const std::size_t frames = static_cast<std::size_t>(seconds * AudioFormat::kSampleRate);
  std::vector<float> pcm(frames * 2);
  const double notes[] = {220, 261.63, 329.63, 392, 174.61, 246.94};
  std::uint32_t seed = 7;
  for (std::size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / AudioFormat::kSampleRate;
    int bar = static_cast<int>(t / 2) % 6;
    double env = std::exp(-3 * std::fmod(t, 0.5));
    double chord = 0;
    for (int k = 0; k < 3; ++k) chord += std::sin(2 * M_PI * notes[(bar + 2 * k) % 6] * t);
    double bass = std::sin(2 * M_PI * notes[bar] / 2 * t) * env;
    seed = seed * 1664525u + 1013904223u;
    double noise = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 0.04;
    pcm[2 * i] = static_cast<float>(0.15 * chord + 0.3 * bass + noise);
    pcm[2 * i + 1] = static_cast<float>(0.15 * chord - 0.2 * bass - noise);
  }
  std::vector<std::uint8_t> mp3;
  std::string error;
  Mp3Encoder::encode(WavWriter::encode(pcm), 0, mp3, error, nullptr);
  return mp3;
}

// The song's path: the given file, or the made one in the temporary folder. The sound
// loads it as the app loads a local file, so only the decoder holds its bytes.
const std::string& songPath() {
  static const std::string path = [] {
    if (const char* given = std::getenv("KV_BENCH_MP3")) return std::string(given);
    auto made = (std::filesystem::temp_directory_path() / "kv_bench_decode_song.mp3").string();
    Runtime runtime;  // the encoder's services, gone before the decodes begin
    Log::setQuiet(true);
    std::vector<std::uint8_t> mp3 = makeSong(300);
    std::ofstream(made, std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    return made;
  }();
  return path;
}

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The app thread as a backend runs it: asleep until a worker posts, then its posted work.
class LoopWaiter {
 public:
  LoopWaiter() {
    AppLoop::instance().setWakeHook([this] {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
      cv_.notify_one();
    });
  }
  ~LoopWaiter() { AppLoop::instance().setWakeHook(nullptr); }
  void runUntilIdle() {
    auto& loop = AppLoop::instance();
    while (loop.pendingWork() > 0 || loop.hasPosted()) {
      loop.runPosted();
      std::unique_lock<std::mutex> lock(mutex_);
      // The last post comes just before its job counts as finished: look again soon.
      cv_.wait_for(lock, std::chrono::milliseconds(2), [this] { return woken_; });
      woken_ = false;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

std::uint64_t checksum(const Sound& s) {
  std::uint64_t h = 1469598103934665603ull;
  std::vector<float> buf(65536 * 2);
  for (std::int64_t at = 0; at < s.frames();) {
    int n = s.extract(buf.data(), 65536, at);
    for (int i = 0; i < n * 2; ++i) {
      std::uint32_t bits;
      std::memcpy(&bits, &buf[static_cast<std::size_t>(i)], sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
    }
    at += n;
  }
  return h;
}

void BM_DecodeSong(benchmark::State& state) {
  const std::string& path = songPath();
  double wall = 0, cpu = 0, audio = 0;
  for (auto _ : state) {
    Runtime runtime;  // each decode starts from fresh services
    Log::setQuiet(true);
    auto a = std::chrono::steady_clock::now();
    double c = processCpuSeconds();
    LoopWaiter waiter;
    Ref<Sound> s = make<Sound>();
    s->loadFile(path);
    waiter.runUntilIdle();
    cpu += processCpuSeconds() - c;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
    audio += static_cast<double>(s->frames()) / AudioFormat::kSampleRate;
    if (!s->isComplete()) state.SkipWithError("the song did not decode");
    if (std::getenv("KV_BENCH_CHECKSUM"))
      std::fprintf(stderr, "frames %lld checksum %016llx\n", static_cast<long long>(s->frames()),
                   static_cast<unsigned long long>(checksum(*s)));
  }
  state.counters["audio_s"] = audio / static_cast<double>(state.iterations());
  // Time per second of decoded audio; CPU counts every thread of the process.
  state.counters["wall_ms_per_audio_s"] = audio > 0 ? wall * 1000 / audio : 0;
  state.counters["cpu_ms_per_audio_s"] = audio > 0 ? cpu * 1000 / audio : 0;
}
// One decode per run when timing a given file from outside; a few for the figures here.
BENCHMARK(BM_DecodeSong)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(std::getenv("KV_BENCH_MP3") ? 1 : 3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
