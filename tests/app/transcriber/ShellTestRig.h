#pragma once
// The Transcriber's root on a headless stage with its own data and cache folders, songs
// made for the test (a sine tone, LAME-encoded and decoded again), and a way to choose a
// menu entry the way a person does: press the title, then the item.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../hub/HubFixture.h"
#include "../loopMixer/LoopMixerRig.h"
#include "applications/transcriber/DocClassMobile.h"
#include "applications/transcriber/SongRecord.h"
#include "applications/transcriber/Transcriber.h"
#include "applications/transcriber/TranscribingUnit.h"
#include "platform/audio/Sound.h"
#include "platform/core/Ref.h"
#include "platform/display/Rect.h"
#include "platform/display/Stage.h"
#include "platform/testing/Driver.h"
#include "window/DropDownMenu.h"
#include "window/DropDownMenuButton.h"
#include "window/DropDownMenuPanel.h"

namespace transcriber_test {

// A decoded song: a sine of hz at amplitude 0.5, seconds long, in both channels.
inline platform::Ref<platform::Sound> sineSong(platform::testing::Driver& driver, double hz,
                                               double seconds) {
  const auto frames = static_cast<std::size_t>(seconds * 44100);
  std::vector<float> mono(frames);
  for (std::size_t i = 0; i < frames; ++i)
    mono[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100));
  const std::string mp3 = loopmixer_test::encodeMp3(mono, 44100, 2, false);
  auto sound = platform::make<platform::Sound>();
  sound->loadBytes(std::vector<std::uint8_t>(mp3.begin(), mp3.end()));
  EXPECT_TRUE(driver.runUntil([&] { return !sound->isLoading(); }));
  EXPECT_TRUE(sound->isComplete());
  return sound;
}

inline transcriber::SongRecord song(const std::string& artist, const std::string& name) {
  return transcriber::SongRecord::imported("7", "file:///nowhere.mp3", "", artist, name);
}

// The frequency of a mono run of samples, from its rising zero crossings.
inline double frequencyOf(const std::vector<float>& stereo, std::size_t from = 0) {
  int crossings = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = from + 1; 2 * i < stereo.size(); ++i) {
    if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return 44100.0 * (crossings - 1) / static_cast<double>(last - first);
}

class ShellTest : public hub_test::HubTest {
 protected:
  void TearDown() override {
    if (root) root->destroy();
    root = nullptr;
    driver.reset();
    HubTest::TearDown();
  }

  void start(int width = 1280, int height = 800) {
    driver = std::make_unique<platform::testing::Driver>(width, height);
    root = platform::make<transcriber::DocClassMobile>(driver->stage());
    driver->advance(20);
  }
  transcriber::Transcriber& app() { return *root->clip(); }

  // The song's window and unit, as the loader dialog opens them.
  transcriber::TranscribingUnit* open(const transcriber::SongRecord& record,
                                      platform::Ref<platform::Sound> sound = nullptr) {
    if (!sound) sound = platform::make<platform::Sound>();
    auto* unit = app().openUnit(std::move(sound), record);
    driver->advance(20);
    return unit;
  }

  // Presses the menu's title, then its item, as a person would.
  void choose(const std::string& menu, const std::string& item) {
    window::DropDownMenu* bar = app().dropDownMenu();
    ASSERT_NE(bar, nullptr);
    for (const auto& title : bar->menuArray()) {
      if (title->label() != menu) continue;
      driver->click(*title);
      driver->advance(20);
      for (const auto& entry : title->childClip()->childArray()) {
        if (entry->label() != item) continue;
        driver->click(*entry);
        driver->advance(20);
        return;
      }
      FAIL() << "no item " << item << " in " << menu;
    }
    FAIL() << "no menu " << menu;
  }
  std::vector<std::string> itemsOf(const std::string& menu) {
    std::vector<std::string> out;
    for (const auto& title : app().dropDownMenu()->menuArray())
      if (title->label() == menu)
        for (const auto& entry : title->childClip()->childArray()) out.push_back(entry->label());
    return out;
  }

  static platform::DisplayObject* stageChildNamed(platform::Stage& stage, const std::string& n) {
    for (int i = 0; i < stage.numChildren(); ++i)
      if (stage.getChildAt(i)->name() == n) return stage.getChildAt(i);
    return nullptr;
  }

  std::unique_ptr<platform::testing::Driver> driver;
  platform::Ref<transcriber::DocClassMobile> root;
};

}  // namespace transcriber_test
