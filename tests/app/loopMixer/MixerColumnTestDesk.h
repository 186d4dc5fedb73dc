#pragma once
// A small mixing desk for the strip tests: a headless stage with strips on it, each
// playing a generated sound, and the owner's rule that any strip's volume change makes
// every strip recompute (as the loop mixer does).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Utils.h"
#include "applications/loopMixer/MixerColumn.h"
#include "applications/loopMixer/MixerColumnList.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/testing/Driver.h"

namespace mixer_test {

constexpr double kFrame = platform::AppLoop::kFrameMs;
constexpr int kBlock = 2048;

// A generated sound: a constant level (hz 0) or a sine, the same on both sides.
class Tone {
 public:
  explicit Tone(double amplitude, double hz = 0) : sound(platform::make<platform::Sound>()) {
    sub = sound->on<platform::SampleDataEvent>(
        platform::SampleDataEvent::SAMPLE_DATA, [amplitude, hz](platform::SampleDataEvent& e) {
          for (int i = 0; i < kBlock; ++i) {
            const double t = static_cast<double>(e.position() + i) / 44100.0;
            const double v =
                hz > 0 ? amplitude * std::sin(2 * std::numbers::pi * hz * t) : amplitude;
            e.writeFrame(static_cast<float>(v), static_cast<float>(v));
          }
        });
  }
  platform::Ref<platform::Sound> sound;
  platform::Subscription sub;
};

class Desk {
 public:
  explicit Desk(int width = 1280, int height = 800) : driver(width, height) {}
  ~Desk() {
    for (auto& s : strips)
      if (!s->disposed()) s->destroy();
    objects::MixerColumn::mixerArray().clear();
  }

  // A strip at x on the stage (scale 1), with the owner's refresh-all on its changes.
  objects::MixerColumn& addStrip(double x, const std::string& name = "") {
    auto strip = platform::make<objects::MixerColumn>(name);
    strip->setPosition(x, 100);
    driver.stage().addChild(strip);
    subs.push_back(strip->on(objects::MixerColumn::VOLUME_CHANGE, [](platform::Event&) {
      for (auto* s : objects::MixerColumn::mixerArray().strips()) s->refreshVolume();
    }));
    strips.push_back(strip);
    return *strip;
  }
  // Starts the tone on the strip's channel the way the owner does.
  void play(objects::MixerColumn& strip, Tone& tone) {
    strip.channel = tone.sound->play();
    strip.init();
  }

  void frames(int n) { driver.advance(n * kFrame); }
  std::vector<float> pull(int frames = kBlock) { return driver.pullAudio(frames); }

  // Drags the fader's handle by dy stage pixels, a frame after every step of the move.
  void dragHandle(objects::MixerColumn& strip, double dy) {
    const auto c = driver.centreOf(*strip.volumeHandle());
    driver.press(c.x, c.y);
    frames(1);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
      driver.move(c.x, c.y + dy * i / steps);
      frames(1);
    }
    driver.release();
    frames(1);
  }

  platform::testing::Driver driver;
  std::vector<platform::Ref<objects::MixerColumn>> strips;
  std::vector<platform::Subscription> subs;
};

}  // namespace mixer_test
