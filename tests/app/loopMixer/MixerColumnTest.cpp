// The channel strip as a person at the desk works it: solo and mute across strips, the
// fader, the pan knob, the meters, the recorder's manual strip, and what is heard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "MixerColumnTestDesk.h"
#include "assets/KVEvent.h"

using mixer_test::Desk;
using mixer_test::kBlock;
using mixer_test::Tone;
using objects::MixerColumn;

namespace {

// The mix of constant tones after the glide: the last frame's left value.
double heard(const std::vector<float>& block) {
  return block[block.size() - 2];
}

}  // namespace

// Three strips playing 0.1, 0.2 and 0.4 (so the mix tells who is heard); strip 2's fader
// at half. Every click is heard in the very next block.
TEST(MixerColumn, SoloAndMuteAcrossStrips) {
  Desk d;
  MixerColumn* s[3] = {&d.addStrip(100), &d.addStrip(200), &d.addStrip(300)};
  Tone tones[3] = {Tone(0.1), Tone(0.2), Tone(0.4)};
  for (int i = 0; i < 3; ++i) d.play(*s[i], tones[i]);
  s[1]->setVolume(0.5);
  d.frames(1);
  EXPECT_NEAR(heard(d.pull()), 0.1 + 0.1 + 0.4, 1e-6);

  struct Step {
    const char* what;
    int strip;
    char button;  // 'S' or 'M'
    bool heard[3];
  } steps[] = {
      {"solo 2", 1, 'S', {false, true, false}},        {"solo 3 too", 2, 'S', {false, true, true}},
      {"mute soloed 2", 1, 'M', {false, false, true}}, {"unmute 2", 1, 'M', {false, true, true}},
      {"solo 2 off", 1, 'S', {false, false, true}},    {"solo 3 off", 2, 'S', {true, true, true}},
      {"mute 1", 0, 'M', {false, true, true}},
  };
  const double level[3] = {0.1, 0.1, 0.4};  // tone × fader
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    MixerColumn& strip = *s[step.strip];
    d.driver.click(step.button == 'S' ? *strip.soloButton() : *strip.muteButton());
    double want = 0;
    for (int i = 0; i < 3; ++i) {
      want += step.heard[i] ? level[i] : 0;
      EXPECT_EQ(s[i]->volume() > 0, step.heard[i]) << "strip " << i + 1;
    }
    const auto block = d.pull();
    // Settled long before the block ends: the change glides over a few frames only.
    EXPECT_NEAR(block[2 * 200], want, 1e-6);
    EXPECT_NEAR(heard(block), want, 1e-6);
  }
  EXPECT_TRUE(s[0]->muteButton()->isDown);
  EXPECT_DOUBLE_EQ(s[1]->volume(), 0.5) << "strip 2 kept its fader level through it all";
}

// Solo and mute set from code light the buttons and raise nothing: the owner decides when
// the desk recomputes. R arms the strip and changes nothing else.
TEST(MixerColumn, StateFromCodeAndArming) {
  Desk d;
  MixerColumn& a = d.addStrip(100);
  MixerColumn& b = d.addStrip(200);
  Tone ta(0.1), tb(0.2);
  d.play(a, ta);
  d.play(b, tb);
  int changes = 0;
  auto sub = a.on(MixerColumn::VOLUME_CHANGE, [&](platform::Event&) { ++changes; });

  a.setSolo(true);
  EXPECT_TRUE(a.soloButton()->isDown);
  d.frames(1);
  EXPECT_NEAR(heard(d.pull()), 0.3, 1e-6) << "nothing silenced yet";
  for (auto* s : MixerColumn::mixerArray().strips()) s->refreshVolume();
  EXPECT_NEAR(heard(d.pull()), 0.1, 1e-6);

  b.setMute(true);
  EXPECT_TRUE(b.muteButton()->isDown);
  EXPECT_DOUBLE_EQ(b.volume(), 0) << "a muted strip reads 0 whatever its handle shows";
  EXPECT_EQ(changes, 0);

  d.driver.click(*b.armButton());
  EXPECT_TRUE(b.isArmed);
  EXPECT_EQ(changes, 0);
  d.driver.click(*b.armButton());
  EXPECT_FALSE(b.isArmed);
  EXPECT_NEAR(heard(d.pull()), 0.1, 1e-6);
}

// The handle's top edge runs from meter y + 8 (full) to that + 142 (silent); dragging
// moves it with the pointer and stops at either end; every frame of the drag reports.
TEST(MixerColumn, FaderTravelAndClamping) {
  Desk d;
  MixerColumn& s = d.addStrip(100);
  Tone tone(0.5);
  d.play(s, tone);
  EXPECT_DOUBLE_EQ(s.travel(), 142);
  auto* handle = s.volumeHandle();
  EXPECT_DOUBLE_EQ(handle->y(), 68);

  struct Set {
    double v, top;
  } sets[] = {{0.5, 139}, {0, 210}, {1, 68}};
  for (const auto& c : sets) {
    SCOPED_TRACE(c.v);
    s.setVolume(c.v);
    EXPECT_DOUBLE_EQ(handle->y(), c.top);
    s.refreshVolume();
    EXPECT_DOUBLE_EQ(s.volume(), c.v);
  }

  int changes = 0;
  auto sub = s.on(MixerColumn::VOLUME_CHANGE, [&](platform::Event&) { ++changes; });
  struct Drag {
    const char* what;
    double dy, volume;
  } drags[] = {
      {"down a quarter", 35.5, 0.75},
      {"past the bottom", 400, 0},
      {"up a half", -71, 0.5},
      {"past the top", -250, 1},
  };
  for (const auto& c : drags) {
    SCOPED_TRACE(c.what);
    d.dragHandle(s, c.dy);
    EXPECT_NEAR(s.volume(), c.volume, 1e-9);
    EXPECT_NEAR(handle->y(), 68 + (1 - c.volume) * 142, 1e-9);
    EXPECT_NEAR(heard(d.pull()), 0.5 * c.volume, 1e-6);
  }

  // Held still, the fader still reports on every frame; released, it stops.
  const auto c = d.driver.centreOf(*handle);
  d.driver.press(c.x, c.y);
  changes = 0;
  auto& loop = platform::AppLoop::instance();
  const auto f0 = loop.frameCount();
  d.frames(5);
  EXPECT_EQ(changes, static_cast<int>(loop.frameCount() - f0));
  EXPECT_GE(changes, 4);
  d.driver.release();
  d.frames(1);
  changes = 0;
  d.driver.move(c.x, c.y + 50);
  d.frames(3);
  EXPECT_EQ(changes, 0);
  EXPECT_DOUBLE_EQ(s.volume(), 1);
}

// The knob is a balance: fully left only the left side sounds, fully right only the right.
TEST(MixerColumn, PanKnobMapping) {
  Desk d;
  MixerColumn& s = d.addStrip(100);
  Tone tone(0.5);
  d.play(s, tone);
  const auto k = s.knob()->localToGlobal({0, 0});  // its centre
  struct Case {
    const char* where;
    double dx, dy;  // finger from the knob's centre
    double pan, gain, left, right;
  } cases[] = {
      {"just left of straight down", -2, 60, -1, 0, 0.5, 0},
      {"straight up", 0, -60, 0, 0.5, 0.5, 0.5},
      {"straight right", 60, 0, 0.6, 0.8, 0.2, 0.5},
      {"just right of straight down", 2, 60, 1, 1, 0, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    d.driver.press(k.x, k.y);
    d.driver.move(k.x + c.dx, k.y + c.dy);
    d.frames(1);
    d.driver.release();
    EXPECT_NEAR(s.pan(), c.pan, 1e-9);
    EXPECT_NEAR(s.gain(), c.gain, 1e-9);
    EXPECT_NEAR(s.channel->pan(), c.pan, 1e-9) << "the knob reached the channel at once";
    const auto block = d.pull();
    EXPECT_NEAR(block[block.size() - 2], c.left, 1e-6);
    EXPECT_NEAR(block[block.size() - 1], c.right, 1e-6);
  }

  s.setPan(-0.5);
  EXPECT_NEAR(s.knob()->level(), 0.25, 1e-12);
  EXPECT_NEAR(s.pan(), -0.5, 1e-12);
  EXPECT_NEAR(s.channel->pan(), 1, 1e-12) << "setPan leaves the channel alone";
  s.refreshVolume();
  EXPECT_NEAR(s.channel->pan(), -0.5, 1e-12);
}

// The meters follow the channel's peaks on every frame, side by side, and go dark when
// it stops.
TEST(MixerColumn, MetersFollowThePlayingSound) {
  Desk d;
  MixerColumn& s = d.addStrip(100);
  Tone tone(0.5, 440);
  d.play(s, tone);
  s.setPan(1);
  s.refreshVolume();
  d.pull();
  d.frames(1);
  EXPECT_EQ(s.leftMeter()->litCount(), 0);
  EXPECT_EQ(s.rightMeter()->litCount(), 10);
  s.setPan(0);
  s.setVolume(0.8);
  s.refreshVolume();
  d.pull();  // the glide from the old pan
  d.pull();
  d.frames(1);
  EXPECT_EQ(s.leftMeter()->litCount(), 8);  // 0.4 × 20
  EXPECT_EQ(s.rightMeter()->litCount(), 8);
  s.channel->stop();
  d.frames(1);
  EXPECT_EQ(s.leftMeter()->litCount(), 0);
  EXPECT_EQ(s.rightMeter()->litCount(), 0);
}

// The recorder's strip: its knob reads "GAIN" and its meters show only what the owner
// feeds them, whatever the channel plays.
TEST(MixerColumn, ManualStripForInputGain) {
  Desk d;
  MixerColumn& s = d.addStrip(100);
  EXPECT_EQ(s.tfGain()->text(), "PAN");
  s.setManual(true);
  s.showGain();
  s.setGain(0.3);
  EXPECT_EQ(s.tfGain()->text(), "GAIN");
  EXPECT_TRUE(s.tfGain()->visible());
  EXPECT_NEAR(s.gain(), 0.3, 1e-12);

  Tone tone(0.9);
  d.play(s, tone);
  d.pull();
  d.frames(2);
  EXPECT_EQ(s.leftMeter()->litCount(), 0);
  EXPECT_EQ(s.rightMeter()->litCount(), 0);
  s.setLevelMeter(0.5, "right");
  d.frames(1);
  EXPECT_EQ(s.rightMeter()->litCount(), 10);
  EXPECT_EQ(s.leftMeter()->litCount(), 0);
  s.setLevelMeter(0.25);
  EXPECT_EQ(s.leftMeter()->litCount(), 5);
}

// A fader move and a mute are heard within the next block of 2048 frames, and glide:
// no step between two output samples is larger than the sound's own steps.
TEST(MixerColumn, ChangesAreHeardAtOnceWithoutZipper) {
  Desk d;
  MixerColumn& s = d.addStrip(100);
  Tone tone(0.8, 440);
  d.play(s, tone);
  auto maxStep = [](const std::vector<float>& a, float& prev) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); i += 2) {
      m = std::max(m, static_cast<double>(std::abs(a[i] - prev)));
      prev = a[i];
    }
    return m;
  };
  auto peak = [](const std::vector<float>& a, std::size_t from) {
    double m = 0;
    for (std::size_t i = 2 * from; i < a.size(); i += 2)
      m = std::max(m, static_cast<double>(std::abs(a[i])));
    return m;
  };
  float prev = 0;
  auto steady = d.pull();
  maxStep(steady, prev);
  prev = steady[steady.size() - 2];
  const double own = maxStep(d.pull(), prev);  // the sine's own largest step
  ASSERT_GT(own, 0.03);

  struct Case {
    const char* what;
    std::function<void()> act;
    double level;
  } cases[] = {
      {"fader to half", [&] { d.dragHandle(s, 71); }, 0.4},
      {"mute", [&] { d.driver.click(*s.muteButton()); }, 0},
      {"unmute", [&] { d.driver.click(*s.muteButton()); }, 0.4},
      {"fader to the top", [&] { d.dragHandle(s, -200); }, 0.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    const auto block = d.pull(kBlock);
    EXPECT_NEAR(peak(block, kBlock / 2), c.level, 0.01) << "heard within the block";
    EXPECT_LE(maxStep(block, prev), own * 1.25) << "a jump the sound itself never makes";
  }
}

// Destroyed, a strip leaves the desk: off the list (its solo no longer silences anyone),
// nothing of it answers a click or a held fader, and it lets go of its channel.
TEST(MixerColumn, DestroyLeavesTheDesk) {
  Desk d;
  MixerColumn& a = d.addStrip(100);
  MixerColumn& b = d.addStrip(200);
  Tone ta(0.1), tb(0.2);
  d.play(a, ta);
  d.play(b, tb);
  d.driver.click(*a.soloButton());
  EXPECT_NEAR(heard(d.pull()), 0.1, 1e-6);

  int changes = 0;
  auto sub = a.on(MixerColumn::VOLUME_CHANGE, [&](platform::Event&) { ++changes; });
  const auto solo = d.driver.centreOf(*a.soloButton());
  const auto handle = d.driver.centreOf(*a.volumeHandle());
  d.driver.press(handle.x, handle.y);  // a drag under way
  d.frames(1);
  platform::Ref<MixerColumn> keep(&a);
  platform::Ref<platform::SoundChannel> aChannel = a.channel;
  a.destroy();
  changes = 0;
  d.driver.move(handle.x, handle.y + 40);
  d.frames(2);
  d.driver.release();
  d.driver.click(solo.x, solo.y);
  d.frames(1);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(a.hasEventListener(MixerColumn::VOLUME_CHANGE));
  EXPECT_FALSE(a.hasEventListener(platform::Event::ENTER_FRAME));
  EXPECT_FALSE(a.soloButton()->hasEventListener(KVEvent::CLICK));
  EXPECT_EQ(a.channel, nullptr);
  EXPECT_EQ(a.parent(), nullptr);
  EXPECT_FALSE(MixerColumn::mixerArray().contains(&a));
  ASSERT_EQ(MixerColumn::mixerArray().strips().size(), 1u);

  // The owner stops the sounds of what it ends; the strip only let go of its channel.
  aChannel->stop();
  b.refreshVolume();
  EXPECT_NEAR(heard(d.pull()), 0.2, 1e-6) << "the solo left with its strip";
}
