// A song's unit: the transport's keys while its window is active, the speed control in
// both of the player's modes, and the position kept inside the song.

#include <algorithm>
#include <cmath>

#include "ShellTestRig.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/transcriber/MP3Pitch.h"
#include "applications/transcriber/PlayTransport.h"
#include "objects/HorizontalValueSlider.h"
#include "objects/KVButton.h"
#include "objects/KVTextField.h"
#include "platform/display/KeyCode.h"
#include "window/AlertBox.h"
#include "window/Win.h"
#include "window/WindowManager.h"

using platform::KeyCode;
using transcriber::TranscribingUnit;

namespace {

constexpr double kRate = TranscribingUnit::kFrameRate;

class UnitTest : public transcriber_test::ShellTest {
 protected:
  // A ten-second tone in a unit of its own, in the resampling mode unless told.
  TranscribingUnit* openTone(double hz = 1000, double seconds = 10) {
    start();
    Utils::setStoredValue(StoredKeys::disablePitchShift, "0");
    auto sound = transcriber_test::sineSong(*driver, hz, seconds);
    return open(transcriber_test::song("Kelvor Studio", "Tone"), sound);
  }
  double seconds(const TranscribingUnit& u) { return u.position() / kRate; }
};

}  // namespace

TEST_F(UnitTest, TheTransportsKeysWhileItsWindowIsActive) {
  TranscribingUnit* unit = openTone();
  ASSERT_NE(unit, nullptr);
  ASSERT_TRUE(unit->isActive());
  EXPECT_EQ(unit->readout()->text(), "0:00.0 / 0:10.0");

  struct Step {
    unsigned key;
    double expectSeconds;
  } steps[] = {{KeyCode::F, 5}, {KeyCode::F, 10}, {KeyCode::C, 5},
               {KeyCode::R, 0}, {KeyCode::F, 5},  {KeyCode::W, 0}};
  for (const auto& s : steps) {
    driver->key(s.key);
    EXPECT_NEAR(seconds(*unit), s.expectSeconds, 0.01) << "key " << s.key;
  }
  driver->key(KeyCode::F);
  driver->advance(40);
  EXPECT_EQ(unit->readout()->text(), "0:05.0 / 0:10.0");

  // Space plays and stops, and the Play button shows it; held down, it changes nothing more.
  driver->key(KeyCode::Space);
  EXPECT_TRUE(unit->playing());
  EXPECT_TRUE(unit->transport()->playing());
  driver->stage().keyDown(KeyCode::Space, ' ', true);
  EXPECT_TRUE(unit->playing());
  driver->pullAudio(3 * 3072);
  driver->key(KeyCode::Space);
  EXPECT_FALSE(unit->playing());
  EXPECT_FALSE(unit->transport()->playing());
  // Stopping keeps about what was heard (the output runs a block or so ahead of the
  // listener); the next start goes on from there.
  EXPECT_GT(seconds(*unit), 5 + 2 * 3072 / kRate - 0.001);
  EXPECT_LT(seconds(*unit), 5 + 4 * 3072 / kRate + 0.001);
}

TEST_F(UnitTest, KeysGoOnlyToTheActiveUnitAndNotIntoADialog) {
  TranscribingUnit* first = openTone();
  auto* second = open(transcriber_test::song("", "Other"), platform::make<platform::Sound>());
  ASSERT_TRUE(second->isActive());
  driver->key(KeyCode::F);
  EXPECT_EQ(first->position(), 0);

  app().windowManager()->makeActive(first->win()->winName(), std::nullopt);
  driver->key(KeyCode::F);
  EXPECT_NEAR(seconds(*first), 5, 0.001);

  // An open alert takes the keys.
  app().alert("Something");
  driver->key(KeyCode::W);
  driver->key(KeyCode::Space);
  EXPECT_NEAR(seconds(*first), 5, 0.001);
  EXPECT_FALSE(first->playing());
}

TEST_F(UnitTest, TheTransportsButtonsDriveTheSong) {
  TranscribingUnit* unit = openTone();
  objects::PlayTransport* t = unit->transport();
  driver->click(*t->btnFF());
  EXPECT_NEAR(seconds(*unit), 5, 0.001);
  driver->click(*t->btnPlay());
  EXPECT_TRUE(unit->playing());
  driver->click(*t->btnPlay());
  EXPECT_FALSE(unit->playing());
  driver->click(*t->btnPlay());
  driver->click(*t->btnStop());
  EXPECT_FALSE(unit->playing());
  EXPECT_FALSE(t->playing());
  driver->click(*t->btnRW());
  EXPECT_NEAR(seconds(*unit), 0, 0.001);
  driver->click(*t->btnFF());
  driver->click(*t->btnFullRewind());
  EXPECT_EQ(unit->position(), 0);
}

TEST_F(UnitTest, TheSpeedControlRunsFrom25To200Percent) {
  TranscribingUnit* unit = openTone();
  assets::MP3Pitch* player = unit->player();
  HorizontalValueSlider* slider = unit->speedControl();
  struct {
    double slider, percent;
  } cases[] = {{0, 25}, {1, 200}, {(100.0 - 25) / 175, 100}};
  for (const auto& c : cases) {
    slider->setValue(c.slider);
    EXPECT_EQ(unit->speed(), c.percent);
    EXPECT_DOUBLE_EQ(player->rate(), c.percent / 100);
    EXPECT_EQ(slider->number(), c.percent);
  }
  unit->setSpeed(400);
  EXPECT_EQ(unit->speed(), 200);
  unit->setSpeed(3);
  EXPECT_EQ(unit->speed(), 25);
  driver->click(*unit->speedPresets()[0]);
  EXPECT_EQ(unit->speed(), 50);
  EXPECT_DOUBLE_EQ(player->rate(), 0.5);
  EXPECT_NEAR(slider->value(), 25.0 / 175, 1e-12);
}

TEST_F(UnitTest, HalfSpeedHalvesThePitchWhenResampling) {
  TranscribingUnit* unit = openTone(1000);
  unit->setSpeed(50);
  unit->play();
  const auto out = driver->pullAudio(44100);
  EXPECT_NEAR(transcriber_test::frequencyOf(out, 4096), 500, 5);
  // Half a second of the song was played in one second.
  EXPECT_NEAR(unit->player()->mPosition() / kRate, 0.5, 0.08);
}

TEST_F(UnitTest, HalfSpeedPlaysEachFrameTwiceInTheOctaveMode) {
  TranscribingUnit* unit = openTone(1000);
  Utils::setStoredValue(StoredKeys::disablePitchShift, "1");
  unit->setSpeed(50);
  driver->advance(40);
  EXPECT_NE(unit->modeField()->text().find("half speed"), std::string::npos);
  unit->play();
  const auto out = driver->pullAudio(4 * 3072);
  // Frames come in equal pairs, and the tone keeps its shape an octave lower.
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
    ASSERT_EQ(out[i], out[i + 2]) << "frame " << i / 2;
    ASSERT_EQ(out[i + 1], out[i + 3]) << "frame " << i / 2;
  }
  EXPECT_NEAR(transcriber_test::frequencyOf(out, 1024), 500, 5);
}

TEST_F(UnitTest, PlayingOnPastTheEndComesBackIntoTheSong) {
  TranscribingUnit* unit = openTone(1000, 1);
  const double len = unit->lengthFrames();
  ASSERT_GT(len, 40000);
  unit->setSpeed(200);
  unit->seek(len - 1000);
  unit->play();
  // Twenty blocks at double speed run through the whole song more than twice.
  for (int i = 0; i < 20; ++i) {
    driver->pullAudio(3072);
    ASSERT_LT(unit->player()->mPosition(), len) << "block " << i;
    ASSERT_GE(unit->position(), 0);
  }
  // Where the blocks carried on with the song's start, the position followed them.
  EXPECT_NEAR(unit->player()->mPosition(), std::fmod(len - 1000 + 20 * 2 * 3072, len), 1);
}
