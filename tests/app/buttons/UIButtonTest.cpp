#include <gtest/gtest.h>

#include <cmath>

#include "ButtonTestUtil.h"
#include "assets/KVEvent.h"
#include "ui/UIButton.h"
#include "platform/core/Ref.h"

using buttons_test::ButtonStage;
using buttons_test::EventLog;
using platform::make;

TEST(UIButton, TealWhileHeldAndOneClickAtTheReleaseAnywhere) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = make<ui::UIButton>("Home");
  b->setX(200);
  b->setY(100);
  d.stage().addChild(b);
  EventLog clicks(*b, KVEvent::CLICK, d);
  // A point of the fill clear of the label: just inside the left edge, halfway down.
  const int fx = 205, fy = 100 + static_cast<int>(b->height() / 2);
  EXPECT_EQ(d.rgb(fx, fy), 0xffffffu);

  d.press(fx, fy);
  EXPECT_TRUE(b->isOn);
  EXPECT_EQ(d.rgb(fx, fy), 0x00ccccu);
  d.release(900, 700);  // released away from the button
  EXPECT_FALSE(b->isOn);
  EXPECT_EQ(d.rgb(fx, fy), 0xffffffu);
  EXPECT_EQ(clicks.count(), 1u);

  b->inverse();
  EXPECT_EQ(d.rgb(fx, fy), 0x00ccccu) << "inverse swaps the two fills";
}

// The label size goes through the font conversion, so the button grows with the stage
// height (s²): 25 → 25 px at 800 high, 46 px at 1080 high. The button is the label plus
// 15 a side and 12 above and below, in whole pixels.
TEST(UIButton, SizeFollowsTheStageHeightThroughTheFontConversion) {
  struct Case {
    int stageHeight;
    double fontPx;
  } cases[] = {{800, 25}, {1080, 46}};
  double labelHeights[2] = {0, 0};
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stageHeight);
    ButtonStage s(1920, c.stageHeight);
    auto b = make<ui::UIButton>("Home");
    auto* tf = b->label();
    EXPECT_EQ(tf->defaultTextFormat().size.value_or(0), c.fontPx);
    EXPECT_EQ(b->width(), std::floor(tf->width() + 30));
    EXPECT_EQ(b->height(), std::floor(tf->height() + 24));
    EXPECT_DOUBLE_EQ(tf->y(), 12);
    labelHeights[i++] = tf->height();
  }
  EXPECT_GT(labelHeights[1], labelHeights[0] * 1.5);
}

TEST(UIButton, WidthSetterRedrawsAndCentresTheLabel) {
  ButtonStage s;
  auto b = make<ui::UIButton>("OK");
  b->setWidth(200);
  EXPECT_EQ(b->width(), 200);
  EXPECT_DOUBLE_EQ(b->label()->x(), 100 - b->label()->width() / 2);
  EXPECT_DOUBLE_EQ(b->scaleX(), 1) << "assigning the width does not scale";
}

// The side shapes: "left" leaves the right edge without outline, "right" outlines it,
// square corners fill the corner that the rounded ones leave empty.
TEST(UIButton, RoundedSides) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = make<ui::UIButton>("Tab");
  b->setWidth(120);
  b->setX(100);
  b->setY(100);
  d.stage().addChild(b);
  const int h = static_cast<int>(b->height());
  const int midY = 100 + h / 2;
  struct Case {
    const char* sides;
    std::uint32_t rightEdge, topLeftCorner;
  } cases[] = {{"left", 0xffffff, 0xffffff},
               {"right", 0xd6d6d6, 0xd6d6d6},
               {"square", 0xd6d6d6, 0xd6d6d6},
               {"all", 0xd6d6d6, 0xffffff}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sides);
    b->setRoundedSides(c.sides);
    EXPECT_EQ(d.rgb(220, midY), c.rightEdge);
    EXPECT_EQ(d.rgb(100, 100), c.topLeftCorner);
  }
  b->setRoundedSides("all");
  b->setShowRightLine(false);
  EXPECT_EQ(d.rgb(220, midY), 0xffffffu) << "no background at all with the switch off";
  EXPECT_EQ(d.rgb(100, midY), 0xffffffu);
}
