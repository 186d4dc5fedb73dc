// An output device that cannot be opened: the app hears of it once, every sound that
// starts tries the device again, and once it opens the sound comes through.

#include <string>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/backend/headless/HeadlessAudioDevice.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Ref.h"
#include "platform/testing/Driver.h"

using namespace platform;

namespace {

// A steady level on both sides for as long as it plays.
struct Level {
  Ref<Sound> sound = make<Sound>();
  Subscription sub;
  Level() {
    sub = sound->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [](SampleDataEvent& e) {
      for (int i = 0; i < 2048; ++i) e.writeFrame(0.5f, 0.5f);
    });
  }
};

TEST(OutputDeviceTest, AFailedDeviceIsReportedOnceAndTriedAgainWhenASoundStarts) {
  Log::setQuiet(true);
  HeadlessAudio::setOutputFailure("no sound card");
  platform::testing::Driver driver(64, 64);  // the backend's first attempt fails
  AudioEngine& engine = AudioEngine::instance();
  HeadlessAudioDevice& device = HeadlessAudio::device();
  std::vector<std::string> reports;
  // Subscribed after the backend started, as the app does: the report still arrives.
  auto sub = engine.events().on<ErrorEvent>(AudioEngine::DEVICE_ERROR,
                                            [&](ErrorEvent& e) { reports.push_back(e.text); });
  driver.advance(0);
  EXPECT_EQ(reports, std::vector<std::string>{"no sound card"});
  EXPECT_EQ(engine.deviceError(), "no sound card");
  EXPECT_EQ(device.openAttempts(), 1);

  Level level;
  auto first = level.sound->play();  // tried again, fails again, told no more
  driver.advance(100);
  EXPECT_EQ(device.openAttempts(), 2);
  EXPECT_EQ(reports.size(), 1u);
  auto out = driver.pullAudio(1024);
  EXPECT_EQ(audiotest::peak(out.data(), 1024), 0);

  HeadlessAudio::setOutputFailure("");
  auto second = level.sound->play();  // opens now
  driver.advance(100);
  EXPECT_EQ(device.openAttempts(), 3);
  EXPECT_TRUE(device.isOpen());
  EXPECT_EQ(engine.deviceError(), "");
  out = driver.pullAudio(1024);
  EXPECT_NEAR(audiotest::peak(out.data(), 1024), 1.0, 1e-6);  // both sounds, together
  auto third = level.sound->play();                           // an open device is left alone
  EXPECT_EQ(device.openAttempts(), 3);

  // After a success a new failure is news again.
  HeadlessAudio::setOutputFailure("unplugged");
  auto fourth = level.sound->play();
  driver.advance(100);
  EXPECT_EQ(reports, (std::vector<std::string>{"no sound card", "unplugged"}));
  EXPECT_EQ(engine.deviceError(), "unplugged");
  engine.stopAll();
}

}  // namespace
