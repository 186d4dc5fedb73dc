// A track's take as a person at the desk meets it: sing into the microphone, hear the take
// back sample for sample after the latency padding, find it on disk during and after the
// take, undo the latest REC, and leave nothing running behind when it stops or goes.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "applications/loopMixer/AudioRecorder.h"
#include "assets/Downloader.h"
#include "assets/Permissions.h"
#include "objects/Alert.h"
#include "objects/Confirm.h"
#include "objects/Tracer.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/audio/WavReader.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/display/Stage.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"
#include "platform/text/TextField.h"
#include "ui/UIButton.h"

using objects::AudioRecorder;
using platform::Microphone;
using platform::Ref;

namespace {

// What the microphone hears: never silent, so padding and take are told apart, and no two
// neighbours alike, so a shifted or swapped value shows.
float voice(std::size_t i) {
  return static_cast<float>(0.05 + 0.4 * static_cast<double>((i * 37) % 101) / 101.0);
}

// The take as a WAV on disk, read the way any player would.
struct WavTake {
  bool ok = false;
  std::size_t frames = 0;
  std::vector<float> values;  // interleaved, back to floats
};

WavTake readWav(const std::string& path) {
  WavTake w;
  auto bytes = platform::Files::readFile(path);
  if (!bytes) return w;
  platform::WavReader::Pcm pcm;
  std::string error;
  if (!platform::WavReader::parse(bytes->data(), bytes->size(), pcm, error) || pcm.channels != 2 ||
      pcm.sampleRate != 44100)
    return w;
  w.ok = true;
  w.frames = pcm.frames;
  for (std::size_t i = 0; i < pcm.frames * 2; ++i) {
    auto v = static_cast<std::int16_t>(pcm.data[2 * i] | (pcm.data[2 * i + 1] << 8));
    w.values.push_back(static_cast<float>(v) / 32767.0f);
  }
  return w;
}

// Whether this process holds the file open.
bool heldOpen(const std::string& path) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ec2;
    auto target = std::filesystem::read_symlink(fd.path(), ec2);
    if (!ec2 && target == path) return true;
  }
  return false;
}

class AudioRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-recorder-XXXXXX";
    root_ = mkdtemp(tmpl);
    platform::Files::setDataDir(root_ + "/data");
    platform::Files::setCacheDir(root_ + "/cache");
    // Asked and allowed before: no question on screen.
    assets::Permissions::setMicrophoneAnswer(true);
  }
  void TearDown() override {
    for (auto& r : recorders)
      if (!r->disposed()) r->destroy();
    recorders.clear();
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  AudioRecorder& recorder(const std::string& song = "Song", int index = 0,
                          const std::string& track = "Bass") {
    recorders.push_back(platform::make<AudioRecorder>(song, index, track));
    return *recorders.back();
  }
  // Sings count samples, starting at sample `from` of the voice, in microphone-sized blocks.
  void sing(std::size_t count, std::size_t from = 0) {
    std::vector<float> s(count);
    for (std::size_t i = 0; i < count; ++i) s[i] = voice(from + i);
    driver.feedMicrophone(s);
  }
  // A take of count samples, recorded and stopped.
  AudioRecorder& recorded(std::size_t count) {
    AudioRecorder& r = recorder();
    r.doRecordClick();
    sing(count);
    r.doStopClick();
    return r;
  }
  static std::string console() { return Tracer::instance().logText(); }
  static bool micListened() {
    auto mic = Microphone::getMicrophone();
    return mic && mic->hasEventListener(Microphone::SAMPLE_DATA);
  }
  std::vector<Alert*> alertsShown() {
    std::vector<Alert*> out;
    for (int i = 0; i < driver.stage().numChildren(); ++i)
      if (auto* a = dynamic_cast<Alert*>(driver.stage().getChildAt(i)); a && !a->closed())
        out.push_back(a);
    return out;
  }

  platform::testing::Driver driver;
  std::vector<Ref<AudioRecorder>> recorders;
  std::string root_;
};

}  // namespace

// What the microphone gave (its gain applied) is the take, both sides alike, and what the
// output plays is that take frame for frame, once, then silence; PLAY again starts over.
TEST_F(AudioRecorderTest, TakePlaysBackSampleForSample) {
  const std::size_t n = 5000;  // a little over two microphone blocks
  AudioRecorder& r = recorded(n);
  EXPECT_NE(console().find(AudioRecorder::GRANTED_LINE), std::string::npos);
  const auto& take = r.take();
  ASSERT_EQ(take.size(), 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_NEAR(take[2 * i], voice(i) * 1.4f, 1e-6) << "sample " << i << " at gain 70";
    ASSERT_EQ(take[2 * i], take[2 * i + 1]) << "sample " << i;
  }

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first PLAY" : "PLAY again mid-take");
    r.doPlayClick();
    EXPECT_TRUE(r.playing());
    const auto heard = driver.pullAudio(pass == 0 ? 8192 : 1000);
    const std::size_t frames = heard.size() / 2;
    for (std::size_t k = 0; k < frames; ++k) {
      const float want = k < n ? take[2 * k] : 0.0f;
      ASSERT_EQ(heard[2 * k], want) << "left of frame " << k;
      ASSERT_EQ(heard[2 * k + 1], want) << "right of frame " << k;
    }
  }
  // The second pass stopped at frame 1000; a third from the start runs out by itself.
  r.doPlayClick();
  driver.pullAudio(8192);
  driver.advance(50);
  EXPECT_FALSE(r.playing());
  EXPECT_FALSE(r.channel()->isPlaying());
}

// Latency pads whole frames of silence (44.1 per millisecond, each call rounded half up),
// and the take follows with its left and right of one sample on one frame.
TEST_F(AudioRecorderTest, LatencyPadsWholeFrames) {
  struct Case {
    int ms, times;
    std::int64_t frames;
  } cases[] = {
      {0, 1, 0},    {1, 1, 44},   {5, 1, 221}, {10, 1, 441},
      {15, 1, 662}, {10, 2, 882}, {5, 2, 442}, {10, 20, 8820},
  };
  const std::size_t n = 3000;
  for (const auto& c : cases) {
    SCOPED_TRACE("padding of " + std::to_string(c.frames) + " frames");
    AudioRecorder& r = recorded(n);
    for (int i = 0; i < c.times; ++i) r.addLatencyMilliseconds(c.ms);
    EXPECT_EQ(r.latencyOffsetFrames(), c.frames);
    r.doPlayClick();
    const auto heard = driver.pullAudio(static_cast<int>(c.frames) + 100);
    for (std::int64_t k = 0; k < c.frames; ++k)
      ASSERT_TRUE(heard[2 * k] == 0 && heard[2 * k + 1] == 0) << "frame " << k;
    for (std::size_t k = 0; k < 100; ++k) {
      const std::size_t at = 2 * (static_cast<std::size_t>(c.frames) + k);
      ASSERT_EQ(heard[at], r.take()[2 * k]) << "left of take frame " << k;
      ASSERT_EQ(heard[at + 1], r.take()[2 * k]) << "right of take frame " << k;
    }
    r.destroy();
  }
}

// The take is on disk while it is recorded (readable after the half-second flush, as a
// crash would leave it) and, after STOP, holds the whole take. The file sits in the cache
// folder whatever the catalog calls the song and the track.
TEST_F(AudioRecorderTest, TakeIsStreamedToTheCacheFolder) {
  AudioRecorder& r = recorder("../../etc/My Song: Take?", 2, "/Lead \xC3\xA9 Vox/..");
  r.doRecordClick();
  const std::string path = r.takePath();
  EXPECT_EQ(std::filesystem::path(path).parent_path(), assets::Downloader::SAVE_FOLDER());
  EXPECT_EQ(std::filesystem::path(path).filename(), "take-etc_My_Song_Take-3-Lead_Vox.wav");

  sing(30000);
  WavTake during = readWav(path);
  ASSERT_TRUE(during.ok) << "readable in the middle of the take";
  EXPECT_GE(during.frames, 22050u);
  EXPECT_LE(during.frames, 30000u);
  for (std::size_t i = 0; i < during.values.size(); ++i)
    ASSERT_NEAR(during.values[i], r.take()[i], 1.0 / 32767 + 1e-6) << "value " << i;

  sing(10000, 30000);
  r.doStopClick();
  WavTake after = readWav(path);
  ASSERT_TRUE(after.ok);
  ASSERT_EQ(after.frames, 40000u);
  for (std::size_t i = 0; i < after.values.size(); ++i)
    ASSERT_NEAR(after.values[i], r.take()[i], 1.0 / 32767 + 1e-6) << "value " << i;
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// REC keeps what came before: one undo brings back the previous take (heard and on disk),
// a second has nothing left to undo; undoing a track's first take leaves it without one.
TEST_F(AudioRecorderTest, UndoBringsBackThePreviousTakeOnce) {
  AudioRecorder& r = recorder();
  r.doRecordClick();
  sing(3000);
  r.doStopClick();
  const std::vector<float> first = r.take();
  r.addLatencyMilliseconds(10);
  r.doRecordClick();
  sing(5000, 777);
  r.doStopClick();
  ASSERT_EQ(r.take().size(), 10000u);

  ASSERT_TRUE(r.undoTake());
  EXPECT_EQ(r.take(), first);
  EXPECT_TRUE(r.hasTake());
  EXPECT_EQ(r.latencyOffsetFrames(), 441) << "the padding amount is the track's, not the take's";
  WavTake disk = readWav(r.takePath());
  ASSERT_TRUE(disk.ok);
  EXPECT_EQ(disk.frames, 3000u);
  EXPECT_FALSE(std::filesystem::exists(
      std::filesystem::path(r.takePath()).replace_filename("take-Song-1-Bass-previous.wav")));
  r.doPlayClick();
  const auto heard = driver.pullAudio(441 + 3000);
  EXPECT_EQ(heard[2 * 441], first[0]);
  EXPECT_EQ(heard[2 * (441 + 2999) + 1], first[2 * 2999 + 1]);
  EXPECT_FALSE(r.undoTake()) << "only once";
  EXPECT_EQ(r.take(), first);

  AudioRecorder& fresh = recorder("Song", 1, "Drums");
  EXPECT_FALSE(fresh.undoTake()) << "nothing recorded yet";
  fresh.doRecordClick();
  sing(1000);
  fresh.doStopClick();
  ASSERT_TRUE(fresh.undoTake());
  EXPECT_FALSE(fresh.hasTake());
  EXPECT_TRUE(fresh.take().empty());
  EXPECT_FALSE(std::filesystem::exists(fresh.takePath()));
}

// STOP or destroy in the middle of a take lets go of everything: the microphone is no
// longer listened to (more singing adds nothing), the file is closed with the take in it,
// the permission service has no listener left, and a take that was playing falls silent.
TEST_F(AudioRecorderTest, StoppingOrDestroyingMidTakeLeavesNothingRunning) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "STOP");
    // The stopped recorder of the first round still listens for answers until it goes.
    for (auto& earlier : recorders) earlier->destroy();
    AudioRecorder& r = recorder();
    r.doRecordClick();
    sing(4000);
    ASSERT_TRUE(micListened());
    ASSERT_TRUE(heldOpen(r.takePath()));
    const std::string path = r.takePath();
    destroy ? r.destroy() : r.doStopClick();
    EXPECT_FALSE(r.recording());
    EXPECT_FALSE(micListened());
    EXPECT_FALSE(heldOpen(path));
    sing(2000, 4000);
    EXPECT_EQ(r.take().size(), 8000u);
    EXPECT_EQ(readWav(path).frames, 4000u);
    if (destroy) {
      EXPECT_FALSE(assets::Permissions::instance().hasEventListener(assets::Permissions::GRANTED));
      EXPECT_FALSE(assets::Permissions::instance().hasEventListener(assets::Permissions::ERROR));
    }
  }

  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy while playing" : "STOP while playing");
    AudioRecorder& r = recorded(20000);
    r.doPlayClick();
    ASSERT_NE(driver.pullAudio(256)[0], 0.0f);
    destroy ? r.destroy() : r.doStopClick();
    EXPECT_FALSE(r.playing());
    EXPECT_FALSE(r.channel()->isPlaying());
    for (float v : driver.pullAudio(2048)) ASSERT_EQ(v, 0.0f);
    if (destroy) {
      EXPECT_FALSE(r.sound()->hasEventListener(platform::SampleDataEvent::SAMPLE_DATA));
      r.doPlayClick();  // a destroyed recorder stays silent
      for (float v : driver.pullAudio(2048)) ASSERT_EQ(v, 0.0f);
    }
  }
}

// A refusal reaches the person once, however many armed tracks asked: a console line per
// recorder, one alert, nothing recorded, and playing such a take gives only its padding.
TEST_F(AudioRecorderTest, RefusedMicrophoneRecordsNothingAndAlertsOnce) {
  assets::Permissions::setMicrophoneAnswer(false);
  AudioRecorder* r[3] = {&recorder("Song", 0, "A"), &recorder("Song", 1, "B"),
                         &recorder("Song", 2, "C")};
  for (auto* each : r) each->doRecordClick();
  EXPECT_NE(console().find(AudioRecorder::DENIED_LINE), std::string::npos);
  const auto alerts = alertsShown();
  ASSERT_EQ(alerts.size(), 1u);
  ASSERT_NE(alerts[0]->tf(), nullptr);
  EXPECT_EQ(alerts[0]->tf()->text(), AudioRecorder::DENIED_ALERT);
  sing(3000);
  for (auto* each : r) {
    EXPECT_TRUE(each->take().empty());
    each->doStopClick();
  }
  r[0]->addLatencyMilliseconds(10);
  r[0]->doPlayClick();
  const auto heard = driver.pullAudio(2048);
  for (float v : heard) ASSERT_EQ(v, 0.0f);
  driver.advance(50);
  EXPECT_FALSE(r[0]->playing()) << "441 frames of padding end the playback";
}

// An answer to another track's request passes by a recorder that is not recording: it
// does not take hold of the microphone again after its own STOP.
TEST_F(AudioRecorderTest, OnlyAWaitingRecorderTakesTheMicrophone) {
  AudioRecorder& a = recorded(1000);
  AudioRecorder& b = recorder("Song", 1, "Keys");
  b.doRecordClick();
  sing(1000);
  b.doStopClick();
  EXPECT_FALSE(micListened());
  EXPECT_EQ(a.take().size(), 2000u);
}

// The first REC ever: the app's question is on screen while the armed tracks wait; OK
// lets every waiting track record what is sung next, CANCEL leaves them empty with the
// refusal shown once.
TEST_F(AudioRecorderTest, FirstRecordWaitsForTheQuestion) {
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "OK" : "CANCEL");
    for (auto& earlier : recorders) earlier->destroy();
    assets::Permissions::forgetMicrophoneAnswer();
    AudioRecorder* r[2] = {&recorder("Song", 0, "A"), &recorder("Song", 1, "B")};
    for (auto* each : r) each->doRecordClick();
    Confirm* question = assets::Permissions::instance().question();
    ASSERT_NE(question, nullptr);
    sing(500);  // before the answer: nothing is taken
    driver.click(allow ? *question->btnYes() : *question->btnNo());
    driver.advance(50);
    sing(1500, 500);
    for (auto* each : r) {
      EXPECT_TRUE(each->recording());
      ASSERT_EQ(each->take().size(), allow ? 3000u : 0u);
      if (allow) {
        EXPECT_NEAR(each->take()[0], voice(500) * 1.4f, 1e-6);
      }
    }
    EXPECT_EQ(alertsShown().size(), allow ? 0u : 1u);
  }
}
