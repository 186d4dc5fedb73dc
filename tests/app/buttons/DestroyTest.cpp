// destroy() ends every button's life at once, also while the pointer is held on it: no
// event afterwards, no timer left on the loop, no listener left on the stage.

#include <gtest/gtest.h>

#include <functional>

#include "ButtonTestUtil.h"
#include "assets/KVEvent.h"
#include "objects/KVButton.h"
#include "objects/PlayButton.h"
#include "objects/RapidFireButton.h"
#include "objects/StopButton.h"
#include "platform/display/InputEvents.h"
#include "ui/UIButton.h"
#include "platform/core/Ref.h"

using buttons_test::ButtonStage;
using buttons_test::EventLog;
using platform::make;
using platform::Ref;

namespace {
struct Subject {
  const char* name;
  const char* eventType;
  std::function<Ref<KVClip>()> make;
};
}  // namespace

TEST(ButtonDestroy, MidPressLeavesNothingBehind) {
  const Subject subjects[] = {
      {"plain KVButton", KVEvent::CLICK, [] { return Ref<KVClip>(make<KVButton>("GO", 20)); }},
      {"rapid-fire KVButton", KVEvent::CLICK,
       [] {
         auto b = make<KVButton>("+", 20);
         b->isRapidFire = true;
         return Ref<KVClip>(b);
       }},
      {"UIButton", KVEvent::CLICK, [] { return Ref<KVClip>(make<ui::UIButton>("Home")); }},
      {"RapidFireButton", RapidFireButton::BTN_CLICKED,
       [] { return Ref<KVClip>(make<RapidFireButton>()); }},
      // The art buttons raise nothing of their own: their owners listen for the click.
      {"StopButton", platform::MouseEvent::CLICK, [] { return Ref<KVClip>(make<StopButton>()); }},
      {"PlayButton", platform::MouseEvent::CLICK, [] { return Ref<KVClip>(make<PlayButton>()); }},
  };
  for (const auto& subject : subjects) {
    SCOPED_TRACE(subject.name);
    ButtonStage s;
    auto& d = s.driver;
    Ref<KVClip> b = subject.make();
    b->setX(100);
    b->setY(100);
    d.stage().addChild(b);
    const bool stageListenedBefore = d.stage().hasEventListener(platform::MouseEvent::MOUSE_UP);
    EventLog events(*b, subject.eventType, d);
    auto c = d.centreOf(*b);
    // What its owner listens for does come while it lives.
    d.click(c.x, c.y);
    d.advance(100);
    ASSERT_GE(events.count(), 1u) << "the button raises " << subject.eventType;
    d.press(c.x, c.y);
    const std::size_t atPress = events.count();

    b->destroy();
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_TRUE(buttons_test::nothingScheduled()) << "a timer outlived destroy";
    EXPECT_EQ(d.stage().hasEventListener(platform::MouseEvent::MOUSE_UP), stageListenedBefore);
    d.advance(2000);
    d.release(c.x, c.y);
    d.advance(100);
    EXPECT_EQ(events.count(), atPress) << "an event after destroy";
    b = nullptr;  // the last reference: freed here, under the sanitizers too
    d.advance(100);
  }
}

// A kv_click handler that destroys its own button (an overlay closing itself) is safe,
// also in the middle of a rapid-fire repeat.
TEST(ButtonDestroy, HandlerMayDestroyItsButton) {
  ButtonStage s;
  auto& d = s.driver;
  auto b = make<KVButton>("X", 20);
  b->isRapidFire = true;
  b->setWidth(60);
  b->setHeight(40);
  d.stage().addChild(b);
  int clicks = 0;
  KVButton* raw = b.get();
  auto sub = b->on(KVEvent::CLICK, [&](platform::Event&) {
    if (++clicks == 2) {
      raw->destroy();
      b = nullptr;
    }
  });
  d.press(20, 20);
  d.advance(1000);
  d.release();
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(buttons_test::nothingScheduled());
}
