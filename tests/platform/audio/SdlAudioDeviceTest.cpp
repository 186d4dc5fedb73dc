// The real output device on SDL's disk driver: what the mixer played ends up in the file,
// input is stamped on the output's clock, a ring nobody tops up is heard as underruns,
// and a driver that does not exist is reported.

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/MicrophoneDataEvent.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/backend/sdl/SdlAudioDevice.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {

class SdlAudioDeviceTest : public audiotest::AudioTest {};

TEST_F(SdlAudioDeviceTest, DiskDriverReceivesWhatTheMixerPlays) {
  auto path = std::filesystem::temp_directory_path() /
              ("kv_sdl_disk_audio_" + std::to_string(getpid()) + ".raw");
  std::filesystem::remove(path);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  ASSERT_TRUE(SdlAudioDevice::open(2048));
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");

  Ref<Sound> sound = make<Sound>();
  double phase = 0;
  auto sub = sound->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [&](SampleDataEvent& e) {
    for (int i = 0; i < 2048; ++i, phase += 2 * M_PI * 1000 / 44100)
      e.writeFrame(0.5f * std::sin(phase), 0.25f * std::sin(phase));
  });
  auto ch = sound->play();
  // Run the loop's frames in real time for a while: the driver takes audio at its pace.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < until) {
    AppLoop::instance().runServices();
    AppLoop::instance().runFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  ch->stop();
  SdlAudioDevice::close();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  std::vector<float> pcm(bytes.size() / sizeof(float));
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * sizeof(float));
  std::size_t frames = pcm.size() / 2;
  ASSERT_GT(frames, 4410u);  // at least 100 ms arrived
  EXPECT_NEAR(audiotest::frequency(pcm.data(), frames, 0), 1000.0, 2.0);
  EXPECT_NEAR(audiotest::peak(pcm.data(), frames, 0), 0.5, 0.001);
  EXPECT_NEAR(audiotest::peak(pcm.data(), frames, 1), 0.25, 0.001);
  std::filesystem::remove(path);
}

// Consecutive "underrun N" numbers in the lines, or empty when they skip or repeat.
std::vector<int> underrunNumbers(const std::vector<std::string>& lines) {
  std::vector<int> n;
  for (const auto& l : lines) {
    auto at = l.find("underrun ");
    if (at == std::string::npos) continue;
    n.push_back(std::stoi(l.substr(at + 9)));
    if (n.back() != static_cast<int>(n.size())) return {};
  }
  return n;
}

TEST_F(SdlAudioDeviceTest, EachUnderrunIsLoggedOnceOnTheAppThread) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  std::vector<std::string> lines;
  Log::setSink([&](const std::string& line) { lines.push_back(line); });
  ASSERT_TRUE(SdlAudioDevice::open(1024));
  AudioEngine& engine = AudioEngine::instance();
  // Nobody runs the frames that top the ring up, so the device soon finds it empty.
  auto waitFor = [&](std::int64_t count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine.underruns() < count && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return engine.underruns() >= count;
  };
  ASSERT_TRUE(waitFor(2));
  EXPECT_TRUE(underrunNumbers(lines).empty());  // read on the app thread only
  AppLoop::instance().runServicePumps();
  std::size_t logged = underrunNumbers(lines).size();
  EXPECT_GE(logged, 2u);
  ASSERT_TRUE(waitFor(static_cast<std::int64_t>(logged) + 1));
  AppLoop::instance().runServicePumps();
  SdlAudioDevice::close();
  Log::setSink(nullptr);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  // New ones since the first read, each once, counted on from there.
  EXPECT_GT(underrunNumbers(lines).size(), logged);
}

TEST_F(SdlAudioDeviceTest, ADriverThatCannotStartIsReportedWithItsReason) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::string> reports;
  auto sub = AudioEngine::instance().events().on<ErrorEvent>(
      AudioEngine::DEVICE_ERROR, [&](ErrorEvent& e) { reports.push_back(e.text); });
  EXPECT_FALSE(SdlAudioDevice::open(2048));
  AppLoop::instance().runPosted();
  std::string reason = AudioEngine::instance().deviceError();
  SdlAudioDevice::close();
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("SDL audio is unavailable"), std::string::npos) << reports[0];
  EXPECT_EQ(reason, reports[0]);
}

TEST_F(SdlAudioDeviceTest, CapturedBlocksAreStampedOnTheOutputClock) {
  auto in = std::filesystem::temp_directory_path() /
            ("kv_sdl_disk_in_" + std::to_string(getpid()) + ".raw");
  {
    std::vector<float> noise(22050 * 4, 0.25f);
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(noise.data()),
               static_cast<std::streamsize>(noise.size() * sizeof(float)));
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
  ASSERT_TRUE(SdlAudioDevice::open(2048));
  auto mic = Microphone::getMicrophone();
  ASSERT_TRUE(mic);
  mic->setRate(22);  // two output frames a sample
  mic->setSilenceLevel(0);
  struct Block {
    std::int64_t frame, played;
    std::size_t count;
  };
  std::vector<Block> blocks;
  auto sub = mic->on<MicrophoneDataEvent>(Microphone::SAMPLE_DATA, [&](MicrophoneDataEvent& e) {
    blocks.push_back({e.outputFrame(), AudioEngine::instance().playedFrames(), e.count()});
  });
  std::size_t samples = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (samples < 22050 / 2 && std::chrono::steady_clock::now() < until) {
    AppLoop::instance().runServices();
    AppLoop::instance().runFrame();
    samples = 0;
    for (auto& b : blocks) samples += b.count;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  sub.reset();
  SdlAudioDevice::close();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIOFILEIN");
  std::filesystem::remove(in);

  ASSERT_GE(samples, 22050u / 2);
  // Blocks that came in before the output callback first ran have no output frame yet.
  while (!blocks.empty() && blocks.front().frame < 0) blocks.erase(blocks.begin());
  ASSERT_GE(blocks.size(), 2u);
  samples = 0;
  for (auto& b : blocks) samples += b.count;
  // Each block arrived before it was taken in and after the one before; over the run the
  // stamps advance by the samples at two frames each, give or take a device period or so
  // (the two callbacks take turns as they please).
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(blocks[i].frame, 0);
    EXPECT_LE(blocks[i].frame, blocks[i].played);
    if (i > 0) {
      EXPECT_GT(blocks[i].frame, blocks[i - 1].frame);
    }
  }
  std::int64_t span = blocks.back().frame - blocks.front().frame;
  EXPECT_NEAR(span, 2 * static_cast<std::int64_t>(samples - blocks.back().count), 1536);
}

}  // namespace
