#include <gtest/gtest.h>

#include <functional>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "objects/HorizontalValueSlider.h"
#include "objects/KVClip.h"
#include "platform/display/Stage.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {
// Where the clip is drawn, as opposed to the position it remembers.
double shownX(const DisplayObject& o) {
  return o.matrix().tx;
}

bool isRed(std::uint32_t rgb) {
  return rgb == 0xff0000;
}
}  // namespace

TEST(KVClipTest, PositionsAreShownOnWholePixelsAndRememberedExactly) {
  platform::testing::Driver driver(100, 60);
  auto clip = Utils::fill("ff0000");
  clip->setWidth(10);
  clip->setHeight(10);
  driver.stage().addChild(clip);

  clip->setX(10.4);
  EXPECT_DOUBLE_EQ(clip->x(), 10.4);
  EXPECT_EQ(shownX(*clip), 10);
  for (int i = 0; i < 3; ++i) clip->setX(clip->x() + 0.3);  // a drift of a fraction per frame
  EXPECT_NEAR(clip->x(), 11.3, 1e-9);
  EXPECT_EQ(shownX(*clip), 11);
  driver.advance(20);
  EXPECT_FALSE(isRed(driver.rgb(10, 5)));
  EXPECT_TRUE(isRed(driver.rgb(11, 5)));
  EXPECT_TRUE(isRed(driver.rgb(20, 5)));
  EXPECT_FALSE(isRed(driver.rgb(21, 5)));

  struct {
    double v, shown;
  } halves[] = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {0.49, 0}};
  for (auto& c : halves) {
    clip->setY(c.v);
    EXPECT_EQ(clip->matrix().ty, c.shown) << c.v;
    EXPECT_EQ(clip->y(), c.v);
  }
  clip->snapToPixel = false;
  clip->setX(10.4);
  EXPECT_DOUBLE_EQ(shownX(*clip), 10.4);

  // Restoring without a stored position changes nothing.
  clip->restorePosition();
  EXPECT_DOUBLE_EQ(clip->x(), 10.4);
  clip->storePosition();
  clip->setPosition(50, 50);
  clip->restorePosition();
  EXPECT_DOUBLE_EQ(clip->x(), 10.4);
  EXPECT_DOUBLE_EQ(clip->y(), 0.49);
  clip->destroy();
}

TEST(KVClipTest, CropOnADetachedClipWaitsForTheStage) {
  platform::testing::Driver driver(300, 200);
  auto holder = make<KVClip>();
  driver.stage().addChild(holder);

  auto clip = Utils::fill("ff0000");
  clip->setWidth(200);  // a 200 × 100 picture
  int loaded = 0;
  auto sub = clip->on(KVEvent::LOAD_COMPLETE, [&](Event&) { ++loaded; });
  clip->crop(100, 100);
  EXPECT_EQ(clip->cropMask(), nullptr);
  EXPECT_EQ(clip->width(), 200);
  EXPECT_EQ(loaded, 0);

  holder->addChild(clip);  // on the stage now
  EXPECT_EQ(loaded, 1);
  ASSERT_NE(clip->cropMask(), nullptr);
  EXPECT_EQ(clip->cropMask()->parent(), holder.get());
  EXPECT_DOUBLE_EQ(clip->height(), 100);  // covers the window
  EXPECT_DOUBLE_EQ(clip->width(), 200);
  EXPECT_DOUBLE_EQ(clip->x(), 0);
  EXPECT_DOUBLE_EQ(shownX(*clip), -50);  // centred on the window
  driver.advance(20);
  EXPECT_TRUE(isRed(driver.rgb(5, 50)));
  EXPECT_TRUE(isRed(driver.rgb(95, 50)));
  EXPECT_FALSE(isRed(driver.rgb(120, 50)));  // the overhang is masked

  // Moving keeps the window at the logical position.
  clip->setX(100);
  EXPECT_DOUBLE_EQ(clip->cropMask()->x(), 100);
  EXPECT_DOUBLE_EQ(shownX(*clip), 50);

  // A mask taken out of the tree comes back with the clip; no second load_complete.
  holder->removeChild(clip->cropMask());
  holder->removeChild(clip.get());
  holder->addChild(clip);
  EXPECT_EQ(clip->cropMask()->parent(), holder.get());
  EXPECT_EQ(loaded, 1);

  clip->destroy();
  EXPECT_EQ(clip->parent(), nullptr);
  EXPECT_EQ(holder->numChildren(), 0);  // the mask went too
  holder->destroy();
}

TEST(KVClipTest, CropBeforeAnythingIsDrawnAppliesOnLoadComplete) {
  platform::testing::Driver driver(300, 200);
  auto clip = make<KVClip>();
  driver.stage().addChild(clip);
  clip->crop(50, 50);
  EXPECT_EQ(clip->cropMask(), nullptr);

  clip->graphics().beginFill(0xff0000);
  clip->graphics().drawRect(0, 0, 100, 200);
  int loaded = 0;
  auto sub = clip->on(KVEvent::LOAD_COMPLETE, [&](Event&) { ++loaded; });
  clip->doLoadComplete();
  EXPECT_EQ(loaded, 1);
  ASSERT_NE(clip->cropMask(), nullptr);
  EXPECT_DOUBLE_EQ(clip->width(), 50);
  EXPECT_DOUBLE_EQ(clip->height(), 100);
  clip->destroy();
}

TEST(KVClipTest, CloneSnapshotsTheDrawingOnWhite) {
  platform::testing::Driver driver(100, 100);
  auto empty = make<KVClip>();
  EXPECT_EQ(empty->clone(), nullptr);

  auto clip = make<KVClip>();
  clip->graphics().beginFill(0xff0000);
  clip->graphics().drawRect(4, 4, 10, 10);
  clip->setPosition(30, 30);
  auto copy = clip->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(copy->width(), 10);
  driver.stage().addChild(copy);
  driver.advance(20);
  EXPECT_EQ(driver.rgb(1, 1), 0xffffffu);  // the clip's origin, nothing drawn there
  EXPECT_TRUE(isRed(driver.rgb(6, 6)));
  copy->destroy();
}

TEST(KVClipTest, WidthAndHeightTogetherOrByOneSide) {
  auto clip = make<KVClip>();
  clip->graphics().beginFill(0);
  clip->graphics().drawRect(0, 0, 200, 100);
  clip->setScale(3);
  clip->setWidthAndHeight(0, 50);  // uniform, from the unscaled picture
  EXPECT_DOUBLE_EQ(clip->width(), 100);
  clip->setWidthAndHeight(100, 0);
  EXPECT_DOUBLE_EQ(clip->height(), 50);
  clip->setWidthAndHeight(30, 70);
  EXPECT_DOUBLE_EQ(clip->width(), 30);
  EXPECT_DOUBLE_EQ(clip->height(), 70);

  clip->obj["take"] = std::string("1");
  clip->destroy();
  EXPECT_TRUE(clip->obj.empty());
}

TEST(KVClipTest, DestroyedClipNeverCropsLater) {
  platform::testing::Driver driver(100, 100);
  auto clip = Utils::fill("ff0000");
  clip->crop(50, 50);  // waits for the stage
  clip->destroy();
  driver.stage().addChild(clip);
  EXPECT_EQ(clip->cropMask(), nullptr);
  driver.stage().removeChild(clip.get());
}

// destroy() ends the clip's life for everyone: listeners its owner or others added are not
// called any more, also by the subclasses' own events raised after it.
TEST(KVClipTest, DestroyStopsListenersAddedFromOutside) {
  platform::testing::Driver driver(300, 200);
  struct Case {
    const char* what;
    Ref<KVClip> clip;
    const char* type;
    std::function<void(KVClip&)> raise;
  } cases[] = {
      {"plain clip", make<KVClip>(), KVEvent::LOAD_COMPLETE, [](KVClip& c) { c.doLoadComplete(); }},
      {"slider", make<HorizontalValueSlider>("Volume"), KVEvent::CHANGE,
       [](KVClip& c) { static_cast<HorizontalValueSlider&>(c).setValue(0.2); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    driver.stage().addChild(c.clip);
    int heard = 0;
    Subscription outside = c.clip->on(c.type, [&](Event&) { ++heard; });
    c.raise(*c.clip);
    EXPECT_EQ(heard, 1);
    c.clip->destroy();
    EXPECT_TRUE(c.clip->disposed());
    EXPECT_EQ(c.clip->parent(), nullptr);
    c.raise(*c.clip);
    EXPECT_EQ(heard, 1) << "nobody hears a destroyed clip";
    EXPECT_FALSE(c.clip->hasEventListener(c.type));
  }
}
