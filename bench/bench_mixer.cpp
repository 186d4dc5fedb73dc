// The Mixer/Recorder with a song of eight loops playing (LAME-encoded, two seconds each),
// opened from the home screen, headless:
//   MixerBlock   the mixer making one block of 1024 frames (23.2 ms of sound) with eight
//                strips playing and their meters following; "of_block" is the mean time
//                as a fraction of the block's duration
//   MixerFrame   one 60 fps frame at the stage size given: the tick (eight pairs of meters
//                moving), the sound it makes and the frame drawn; "drawn" is the share of
//                the stage drawn again
// Times are per block or per frame.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "StoredKeys.h"
#include "Utils.h"
#include "applications/kvApp/DocClassAndroid.h"
#include "applications/loopMixer/DocClass.h"
#include "applications/loopMixer/LoopMixer2.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"

namespace {

constexpr int kTracks = 8;
constexpr int kBlock = 1024;

struct Desk {
  platform::Runtime runtime;
  std::string root;
  std::unique_ptr<platform::testing::Driver> driver;
  loopMixer::LoopMixer2* mixer = nullptr;

  Desk(int width, int height) {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-bench-mixer-XXXXXX";
    root = mkdtemp(tmpl);
    platform::Files::setDataDir(root + "/data");
    platform::Files::setCacheDir(root + "/cache");
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
    writeSong();
    Utils::setStoredValue(StoredKeys::loopMixerXMLURL,
                          platform::Files::fileUrl(root + "/catalog.xml"));
    driver = std::make_unique<platform::testing::Driver>(width, height);
    auto app = platform::make<kvApp::DocClassAndroid>(driver->stage());
    driver->advance(20);
    driver->click(*app->homeButtons()[1]);
    driver->advance(20);
    auto* tool = dynamic_cast<loopMixer::DocClass*>(app->mcLoopMixer());
    if (!tool) return;
    if (!driver->runUntil([tool] { return tool->loopMixer()->loaded(); }, 60000)) return;
    mixer = tool->loopMixer();
    driver->click(*mixer->btnPlay());
    driver->backend().render();
  }
  ~Desk() {
    driver.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  void writeSong() {
    std::string xml =
        "<catalog><baseURL>" + platform::Files::fileUrl(root) + "</baseURL><song name=\"Eight\">";
    std::mt19937 rng(8);
    std::normal_distribution<float> noise(0, 0.05f);
    for (int t = 0; t < kTracks; ++t) {
      std::vector<float> frames(2 * 88200);
      for (std::size_t i = 0; i < frames.size(); i += 2) {
        const double s = std::sin(2 * 3.14159265 * (110 * (t + 1)) * double(i / 2) / 44100);
        frames[i] = frames[i + 1] = static_cast<float>(0.1 * s) + noise(rng);
      }
      std::vector<std::uint8_t> mp3;
      std::string error;
      platform::Mp3Encoder::encode(platform::WavWriter::encode(frames), 128, mp3, error, {});
      const std::string name = "t" + std::to_string(t) + ".mp3";
      platform::Files::writeFile(root + "/" + name, mp3);
      xml += "<track><name>Track " + std::to_string(t + 1) + "</name><url>" + name +
             "</url><volume>0.8</volume><pan>" + std::to_string(-0.8 + 0.2 * t) + "</pan></track>";
    }
    platform::Files::writeText(root + "/catalog.xml", xml + "</song></catalog>");
  }
};

void MixerBlock(benchmark::State& state) {
  Desk desk(1280, 800);
  if (!desk.mixer) {
    state.SkipWithError("the song did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk.driver->pullAudio(kBlock));
  state.counters["of_block"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / 44100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixerBlock)->Unit(benchmark::kMicrosecond);

void MixerFrame(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  Desk desk(w, h);
  if (!desk.mixer) {
    state.SkipWithError("the song did not load");
    return;
  }
  double drawn = 0;
  for (auto _ : state) {
    desk.driver->advance(platform::AppLoop::kFrameMs);
    benchmark::DoNotOptimize(desk.driver->pullAudio(735));
    desk.driver->backend().render();
    double area = 0;
    for (const auto& b : desk.driver->backend().lastDamage().boxes())
      area += double(b.width()) * b.height();
    drawn += area / (double(w) * h);
  }
  state.counters["drawn"] = drawn / static_cast<double>(state.iterations());
}
BENCHMARK(MixerFrame)->Args({1280, 800})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
