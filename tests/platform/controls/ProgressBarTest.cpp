/*
 * Draws one bar on a 300 by 60 test stage and counts fill and track pixels along row 20, so the
 * stored fraction is checked together with what is drawn. The cases cover fractions in range,
 * below 0, above 1 and NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/controls/ProgressBar.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

using namespace platform;

TEST(ProgressBar, FillGrowsFromTheLeftWithTheFraction) {
  platform::testing::Driver driver(300, 60);
  auto bar = make<ProgressBar>();
  bar->setSize(202, 20);  // 200 pixels inside the frame
  bar->setPosition(10, 10);
  bar->setTrackColor(0x202020);
  bar->setFillColor(0x00c000);
  driver.stage().addChild(bar);
  EXPECT_EQ(bar->width(), 202);
  EXPECT_EQ(bar->height(), 20);

  struct Case {
    double fraction, stored;
    int filledPixels;
  } cases[] = {{0, 0, 0},   {0.5, 0.5, 100}, {1, 1, 200}, {0.25, 0.25, 50}, {std::nan(""), 0, 0},
               {7, 1, 200}, {-3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    // Starting each case from 0.8 exposes a stale value: NaN must end at 0 and not leave the
    // earlier fraction in place.
    bar->setFraction(0.8);
    bar->setFraction(c.fraction);
    EXPECT_EQ(bar->fraction(), c.stored);
    int filled = 0, track = 0;
    for (int x = 0; x < 300; ++x) {
      std::uint32_t p = driver.rgb(x, 20);
      if (p == 0x00c000) ++filled;
      if (p == 0x202020) ++track;
    }
    EXPECT_EQ(filled, c.filledPixels);
    EXPECT_EQ(track, 200 - c.filledPixels);
    if (c.filledPixels > 0) {
      EXPECT_EQ(driver.rgb(11, 20), 0x00c000u);  // from the left
    }
  }
  // The frame around it.
  EXPECT_EQ(driver.rgb(10, 20), bar->borderColor());
  // The bar spans x 10 to 211, so 212 is already the white stage.
  EXPECT_EQ(driver.rgb(211, 20), bar->borderColor());
  EXPECT_EQ(driver.rgb(212, 20), 0xffffffu);
}
