// The real output device on SDL's disk driver: what the mixer played ends up in the file.

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/backend/sdl/SdlAudioDevice.h"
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

}  // namespace
