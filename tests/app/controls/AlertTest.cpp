// The message and question overlays as a person meets them: what closes them, what they
// raise, and how they sit on the stage, also after the window changes size.

#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTestUtil.h"
#include "assets/KVEvent.h"
#include "objects/Alert.h"
#include "objects/Confirm.h"
#include "platform/display/Stage.h"
#include "ui/UIButton.h"
#include "platform/core/Ref.h"

using controls_test::ControlsStage;
using controls_test::EventLog;
using platform::make;
using platform::Ref;

namespace {
bool onStage(ControlsStage& s, KVClip& o) {
  return o.parent() == &s.stage();
}

// The box's centre, in stage pixels.
platform::Point boxCentre(Alert& a) {
  auto* b = a.box();
  return {b->x() + b->width() / 2, b->y() + b->height() / 2};
}
}  // namespace

// A plain alert closes on a click anywhere on it (the dimmed backdrop, the box, the text)
// and raises "complete" exactly once; the button under the backdrop never hears a thing.
TEST(Alert, PlainAlertClosesOnAnyClickWithOneComplete) {
  struct Case {
    const char* where;
    std::function<platform::Point(Alert&)> point;
  } cases[] = {
      {"backdrop",
       [](Alert&) {
         return platform::Point{30, 30};
       }},
      {"box",
       [](Alert& a) {
         return platform::Point{a.box()->x() + 10, a.box()->y() + 10};
       }},
      {"text",
       [](Alert& a) {
         return platform::Point{a.tf()->x() + a.tf()->width() / 2, a.tf()->y() + 10};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ControlsStage s;
    auto under = make<ui::UIButton>("Home");
    under->setPosition(10, 10);
    s.stage().addChild(under);
    EventLog underLog(*under, {KVEvent::CLICK});

    Ref<Alert> a = make<Alert>("Song is not loaded yet.");
    EventLog log(*a, {KVEvent::COMPLETE});
    ASSERT_TRUE(onStage(s, *a)) << "shown on top as it is made";
    EXPECT_EQ(s.stage().getChildIndex(a.get()), s.stage().numChildren() - 1);

    platform::Point p = c.point(*a);
    s.driver.click(p.x, p.y);
    EXPECT_EQ(log.count(KVEvent::COMPLETE), 1u);
    EXPECT_FALSE(onStage(s, *a));
    EXPECT_TRUE(a->closed());
    EXPECT_EQ(underLog.count(KVEvent::CLICK), 0u) << "the backdrop took the click";
    s.driver.click(p.x, p.y);
    EXPECT_EQ(log.count(KVEvent::COMPLETE), 1u) << "a closed alert raises nothing more";
    under->destroy();
  }
}

// A question closes only through its buttons: OK raises "complete", CANCEL "cancel".
TEST(Confirm, OnlyItsButtonsAnswerIt) {
  ControlsStage s;
  Ref<Confirm> q = make<Confirm>("Are you sure you want to delete Take 3?");
  EventLog log(*q, {KVEvent::COMPLETE, KVEvent::CANCEL});
  s.driver.click(30, 30);
  s.driver.click(q->box()->x() + 8, q->box()->y() + 8);
  s.driver.click(s.driver.centreOf(*q->tf()).x, s.driver.centreOf(*q->tf()).y);
  EXPECT_TRUE(onStage(s, *q));
  EXPECT_TRUE(log.seen.empty());

  s.driver.click(*q->btnYes());
  EXPECT_EQ(log.seen, (std::vector<std::string>{"complete"}));
  EXPECT_FALSE(onStage(s, *q));

  Ref<Confirm> q2 = make<Confirm>("Again?");
  EventLog log2(*q2, {KVEvent::COMPLETE, KVEvent::CANCEL});
  s.driver.click(*q2->btnNo());
  EXPECT_EQ(log2.seen, (std::vector<std::string>{"cancel"}));
  EXPECT_FALSE(onStage(s, *q2));
}

// OK and CANCEL sit side by side 50 apart below the message, inside the box, centred on
// it; their labels are converted twice (the overlay converts 25, the button again).
TEST(Confirm, ButtonRowLayout) {
  ControlsStage s(1920, 1080);  // scale 1.35: 25 → 46 → 84
  Ref<Confirm> q = make<Confirm>("Delete it?");
  auto* yes = q->btnYes();
  auto* no = q->btnNo();
  EXPECT_EQ(yes->label()->defaultTextFormat().size.value_or(0), 84);
  EXPECT_DOUBLE_EQ(no->x(), yes->width() + 50);

  auto* row = q->buttonHolder();
  const double r = row->height();
  EXPECT_DOUBLE_EQ(row->y(), q->tf()->y() + q->tf()->height() + r);
  EXPECT_NEAR(row->x() + row->width() / 2, boxCentre(*q).x, 1e-9);
  auto* box = q->box();
  EXPECT_DOUBLE_EQ(box->height(), q->tf()->height() + 100 + 2 * r);
  EXPECT_LT(row->y() + r, box->y() + box->height());
  q->doNoClick();
}

// After the stage changes size an open alert covers it all and stays centred; once closed,
// it is left alone by later changes.
TEST(Alert, FollowsStageResizesUntilClosed) {
  ControlsStage s;
  Ref<Alert> a = make<Alert>("You must select a URL and a name for it!");
  auto check = [&](double W, double H) {
    EXPECT_DOUBLE_EQ(a->background()->width(), W);
    EXPECT_DOUBLE_EQ(a->background()->height(), H);
    EXPECT_DOUBLE_EQ(a->tf()->width(), W / 2);
    EXPECT_NEAR(boxCentre(*a).x, W / 2, 1e-9);
    EXPECT_NEAR(boxCentre(*a).y, H / 2, 1e-9);
  };
  check(1280, 800);
  s.driver.resize(1600, 1000);
  check(1600, 1000);
  // The far corner is dimmed: black at 0.75 over the white stage.
  EXPECT_EQ(s.driver.rgb(1598, 998), 0x404040u);

  a->doClick();
  const double bw = a->background()->width();
  s.driver.resize(900, 600);
  EXPECT_DOUBLE_EQ(a->background()->width(), bw);
  EXPECT_FALSE(onStage(s, *a));
  EXPECT_EQ(s.driver.rgb(450, 300), 0xffffffu) << "nothing of it is left on the stage";
}

// A long message grows the plain alert's box up and down around the stage's centre; the
// scrolling alert keeps half the stage and scrolls its text inside that.
TEST(Alert, LongMessagesPlainAndScrolling) {
  ControlsStage s;
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "The recordings that are made stay in your cache. ";

  Ref<Alert> plain = make<Alert>(longText);
  Ref<Alert> shortOne = make<Alert>("Short.");
  EXPECT_GT(plain->box()->height(), shortOne->box()->height() + 100);
  EXPECT_NEAR(boxCentre(*plain).y, 400, 1e-9);
  shortOne->destroy();
  plain->destroy();

  Ref<Alert> scroll = make<Alert>("<b>Privacy</b><br><br>" + longText + longText, true);
  ASSERT_TRUE(scroll->scrolling());
  auto* area = scroll->scrollArea();
  EXPECT_EQ(area->width(), 640);
  EXPECT_EQ(area->height(), 400);
  EXPECT_DOUBLE_EQ(area->x(), 320);
  EXPECT_DOUBLE_EQ(area->y(), 400 - 200 - 50);
  EXPECT_EQ(scroll->getChildIndex(area), scroll->numChildren() - 1) << "the area is in front";
  EXPECT_DOUBLE_EQ(scroll->box()->width(), 1.2 * 640);
  EXPECT_GT(area->mcContent()->height(), 400);
  s.driver.wheel(640, 400, -20);
  EXPECT_LT(area->mcContent()->y(), 0) << "the text scrolls";
  EXPECT_TRUE(onStage(s, *scroll)) << "wheeling is no click";
  s.driver.click(20, 20);
  EXPECT_FALSE(onStage(s, *scroll));
}
