// What the strips look like on a desk: three named strips, one soloed, one muted and one
// armed, scaled as the loop mixer shows them, written out as a picture to look at; and
// where the name band puts the other parts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MixerColumnTestDesk.h"

using mixer_test::Desk;
using mixer_test::Tone;
using objects::MixerColumn;

namespace {

std::filesystem::path galleryFolder() {
  if (const char* env = std::getenv("KV_MIXER_GALLERY")) return env;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::filesystem::path base = n > 0 ? std::filesystem::path(std::string(exe, n)).parent_path()
                                     : std::filesystem::path(::testing::TempDir());
  return base / "mixer-gallery";
}

}  // namespace

TEST(MixerColumnGallery, ThreeStripsSoloMuteArm) {
  Desk d(1280, 800);
  const char* names[] = {"Drums", "Bass", "Keys"};
  Tone tones[3] = {Tone(0.9, 110), Tone(0.5, 220), Tone(0.3, 330)};
  MixerColumn* s[3];
  double x = 200;
  for (int i = 0; i < 3; ++i) {
    s[i] = &d.addStrip(0, names[i]);
    d.play(*s[i], tones[i]);
  }
  // As the loop mixer shows them: 0.7 of the stage high, side by side.
  for (auto* strip : s) {
    const double k = 0.7 * 800 / strip->height();
    strip->setScaleX(k);
    strip->setScaleY(k);
    strip->setPosition(x, 60);
    x += strip->width();
  }
  s[2]->setVolume(0.6);
  s[2]->setPan(0.4);
  d.driver.click(*s[0]->soloButton());
  d.driver.click(*s[1]->muteButton());
  d.driver.click(*s[2]->armButton());
  d.pull();
  d.pull();
  d.frames(1);

  EXPECT_GT(s[0]->leftMeter()->litCount(), 0) << "the soloed strip plays";
  EXPECT_EQ(s[1]->leftMeter()->litCount(), 0);
  EXPECT_EQ(s[2]->leftMeter()->litCount(), 0) << "silenced by the solo";
  EXPECT_TRUE(s[2]->isArmed);

  // Lit buttons show their colours: S green, M yellow, R red.
  auto faceColour = [&](KVButton* b) {
    const auto c = d.driver.centreOf(*b);
    return d.driver.rgb(static_cast<int>(c.x) + 4, static_cast<int>(c.y) + 4);
  };
  EXPECT_EQ(faceColour(s[0]->soloButton()), 0x00ff00u);
  EXPECT_EQ(faceColour(s[1]->muteButton()), 0xffff00u);
  EXPECT_EQ(faceColour(s[2]->armButton()), 0xff0000u);
  EXPECT_NE(faceColour(s[1]->soloButton()), 0x00ff00u);

  const auto folder = galleryFolder();
  std::filesystem::create_directories(folder);
  const auto path = (folder / "three-strips.png").string();
  EXPECT_TRUE(d.driver.writePng(path)) << path;
}

// A name puts a band up the left edge, as long as the strip is high, and moves every
// other part right by its thickness; without one the parts start at the left edge.
TEST(MixerColumnGallery, NameBandShiftsTheParts) {
  Desk d;
  MixerColumn& plain = d.addStrip(100);
  MixerColumn& named = d.addStrip(300, "Vocals");
  EXPECT_EQ(plain.nameTag(), nullptr);
  EXPECT_DOUBLE_EQ(plain.leftMeter()->x(), MixerColumn::kMeterX);
  EXPECT_NEAR(plain.getBounds(&plain).x, 0, 0.5);  // the frame's outline

  ASSERT_NE(named.nameTag(), nullptr);
  const auto band = named.nameTag()->getBounds(&named);
  EXPECT_NEAR(band.x, 0, 1e-9);
  EXPECT_GT(band.width, 10);
  EXPECT_NEAR(band.height, plain.height(), 1e-9);
  EXPECT_NEAR(named.leftMeter()->x(), MixerColumn::kMeterX + band.width, 1e-9);
  EXPECT_NEAR(named.width(), plain.width() + band.width, 0.5);
  // The band is the panel's colour with the name in light text on it.
  const auto c = d.driver.centreOf(*named.nameTag());
  EXPECT_EQ(d.driver.rgb(static_cast<int>(c.x), static_cast<int>(band.y + 300)), 0x58626cu);
}
