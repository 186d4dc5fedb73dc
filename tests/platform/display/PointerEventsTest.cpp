/*
 * Drives a simulated pointer over boxes on a stage and checks which listeners run, in what order
 * and with which values. Each test builds its scene, subscribes listeners that count or log, and
 * then presses, moves and releases through the Driver. Dispatch runs from the target up through
 * its parents to the stage, unless a listener stops it or destroys the target. The capture tests
 * follow a press that holds on to the pointer until the release or until the pressed object leaves
 * the stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {
// The drawing starts at the local origin and the position moves it, so an event's localX is the
// stage x minus x.
Ref<Container> box(double x, double y, double w, double h) {
  auto c = make<Container>();
  c->graphics().beginFill(0x808080);
  c->graphics().drawRect(0, 0, w, h);
  c->setPosition(x, y);
  return c;
}
}  // namespace

TEST(PointerEvents, BubbleFromTargetToStageAndStopWhenAsked) {
  platform::testing::Driver driver(300, 300);
  auto outer = box(0, 0, 200, 200);
  auto inner = box(10, 10, 50, 50);
  outer->setName("outer");
  inner->setName("inner");
  outer->addChild(inner);
  driver.stage().addChild(outer);
  std::vector<std::string> order;
  std::vector<Subscription> subs;
  // The stage subscribes first and inner last, so the expected inner-to-stage order cannot come
  // from the order of subscription.
  for (EventDispatcher* d : {static_cast<EventDispatcher*>(&driver.stage()),
                             static_cast<EventDispatcher*>(outer.get()),
                             static_cast<EventDispatcher*>(inner.get())}) {
    // d is captured by value because it changes with each pass of the loop; order is shared by
    // reference. Each entry reads "listening object:target", which shows that the target stays
    // inner while the event climbs.
    subs.push_back(d->on(MouseEvent::MOUSE_DOWN, [&order, d](Event& e) {
      order.push_back(static_cast<DisplayObject*>(d)->name() + ":" +
                      static_cast<DisplayObject*>(e.target())->name());
    }));
  }
  driver.press(20, 20);
  driver.release();
  EXPECT_EQ(order, (std::vector<std::string>{"inner:inner", "outer:inner", "stage:inner"}));

  order.clear();
  // Outer's logging listener was added earlier and still runs; what goes missing is the stage's
  // entry.
  subs.push_back(outer->on(MouseEvent::MOUSE_DOWN, [&](Event& e) { e.stopPropagation(); }));
  driver.press(20, 20);
  driver.release();
  EXPECT_EQ(order, (std::vector<std::string>{"inner:inner", "outer:inner"}));
}

TEST(PointerEvents, ClickNeedsPressAndReleaseOnTheSameObjectAndReleaseReachesTheStage) {
  platform::testing::Driver driver(300, 300);
  auto a = box(0, 0, 100, 100);
  auto b = box(150, 0, 100, 100);
  driver.stage().addChild(a);
  driver.stage().addChild(b);
  int clicksA = 0, stageUps = 0;
  auto s1 = a->on(MouseEvent::CLICK, [&](Event&) { ++clicksA; });
  auto s2 = driver.stage().on(MouseEvent::MOUSE_UP, [&](Event&) { ++stageUps; });
  driver.click(50, 50);
  EXPECT_EQ(clicksA, 1);
  driver.press(50, 50);
  driver.release(200, 50);  // released over b
  EXPECT_EQ(clicksA, 1);
  driver.press(50, 50);
  driver.release(-40, 900);  // outside the window
  EXPECT_EQ(clicksA, 1);
  // One release from click() and two from the explicit calls make three, including the one outside
  // the window.
  EXPECT_EQ(stageUps, 3);
}

TEST(PointerEvents, RollOverAndOutDoNotBubbleOverAndOutDo) {
  platform::testing::Driver driver(300, 300);
  auto parent = box(0, 0, 200, 200);
  auto child = box(0, 0, 50, 50);
  parent->addChild(child);
  driver.stage().addChild(parent);
  std::vector<std::string> log;
  auto s1 = parent->on(MouseEvent::ROLL_OVER, [&](Event&) { log.push_back("parent rollOver"); });
  auto s2 = parent->on(MouseEvent::ROLL_OUT, [&](Event&) { log.push_back("parent rollOut"); });
  auto s3 = parent->on(MouseEvent::MOUSE_OVER, [&](Event&) { log.push_back("parent over"); });
  auto s4 = child->on(MouseEvent::ROLL_OVER, [&](Event&) { log.push_back("child rollOver"); });
  // The parent's roll-over fires before its mouse-over, as the first two log entries show.
  driver.move(100, 100);  // onto parent
  driver.move(10, 10);    // onto child: parent gets a bubbled over, no second roll-over
  // Leaving the child takes the pointer off the parent too, so this is where the parent's single
  // roll-out comes from.
  driver.move(250, 250);  // off both
  EXPECT_EQ(log, (std::vector<std::string>{"parent rollOver", "parent over", "child rollOver",
                                           "parent over", "parent rollOut"}));
}

TEST(PointerEvents, TargetDestroyedByAListenerEndsTheDispatchSafely) {
  platform::testing::Driver driver(300, 300);
  auto parent = make<Container>();
  auto child = box(0, 0, 100, 100);
  parent->addChild(child);
  driver.stage().addChild(parent);
  int later = 0, parentSaw = 0;
  auto s1 = child->on(MouseEvent::MOUSE_DOWN, [&](Event&) {
    // dispose() also takes the child out of its parent, which the numChildren() check confirms.
    // Clearing child then drops the test's own reference while the child's listener is still
    // running.
    child->dispose();
    child = nullptr;
  });
  // Subscribed after the disposing listener on the same object, so a count of 0 shows that the
  // dispatch stops at once and not just before the parent.
  auto s2 = child->on(MouseEvent::MOUSE_DOWN, [&](Event&) { ++later; });
  auto s3 = parent->on(MouseEvent::MOUSE_DOWN, [&](Event&) { ++parentSaw; });
  driver.press(10, 10);
  driver.release();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(parentSaw, 0);
  EXPECT_EQ(parent->numChildren(), 0);
}

TEST(PointerEvents, WheelCarriesItsDeltaAndDeactivateReachesTheStage) {
  platform::testing::Driver driver(300, 300);
  auto a = box(0, 0, 100, 100);
  driver.stage().addChild(a);
  int delta = 0, deactivated = 0;
  // The cast holds because wheel events arrive as MouseEvent; the sign of the delta must come
  // through unchanged.
  auto s1 = a->on(MouseEvent::MOUSE_WHEEL, [&](Event& e) { delta = static_cast<MouseEvent&>(e).delta; });
  auto s2 = driver.stage().on(Event::DEACTIVATE, [&](Event&) { ++deactivated; });
  driver.wheel(50, 50, -3);
  driver.deactivate();
  EXPECT_EQ(delta, -3);
  EXPECT_EQ(deactivated, 1);
}

// After a press the pressed object gets every move and the release, wherever the pointer
// goes; the objects it passes over only see roll-over and roll-out. The next press goes to
// whatever is under the pointer again.
TEST(PointerEvents, PressCapturesMovesAndReleaseUntilTheRelease) {
  platform::testing::Driver driver(400, 300);
  auto a = box(0, 0, 100, 100);
  auto b = box(200, 0, 100, 100);
  a->setName("a");
  b->setName("b");
  driver.stage().addChild(a);
  driver.stage().addChild(b);
  std::vector<std::string> log;
  std::vector<Subscription> subs;
  for (Container* o : {a.get(), b.get()})
    for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP,
                             MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT})
      subs.push_back(o->on<MouseEvent>(type, [&log, o, type](MouseEvent& e) {
        // localX is relative to the logging object: stage x 250 reads as 250 for a, at 0, but as
        // 50 for b, at 200.
        log.push_back(o->name() + " " + type + " " + std::to_string(int(e.localX)));
      }));
  int stageUps = 0;
  subs.push_back(driver.stage().on(MouseEvent::MOUSE_UP, [&](Event&) { ++stageUps; }));

  driver.press(50, 50);
  // Drops the entries the press itself produced, so the log starts with the first captured move.
  log.clear();
  driver.move(390, 290);     // far outside a, on empty stage
  driver.move(250, 50);      // over b
  driver.release(600, 600);  // outside the window
  // The release at x 600 goes to a first; b's roll-out follows with 600 - 200 = 400.
  EXPECT_EQ(log, (std::vector<std::string>{"a rollOut 390", "a mouseMove 390", "b rollOver 50",
                                           "a mouseMove 250", "a mouseUp 600", "b rollOut 400"}));
  EXPECT_EQ(stageUps, 1) << "the release still bubbles to the stage";

  log.clear();
  driver.move(250, 50);
  // The press sends a move before its down, which is why the log holds "b mouseMove 50" twice.
  driver.press(250, 50);
  driver.move(260, 60);
  driver.release();
  // With the button up again, b is left at 50 - 200 = -150 and a is entered before it gets the
  // move.
  driver.move(50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"b rollOver 50", "b mouseMove 50", "b mouseMove 50",
                                           "b mouseDown 50", "b mouseMove 60", "b mouseUp 60",
                                           "b rollOut -150", "a rollOver 50", "a mouseMove 50"}));
}

// An object taken off the stage during the press lets the pointer go: moves go to what is
// under the pointer; the release reaches the pressed object (to end its gesture) and, through
// what is under the pointer, the stage.
TEST(PointerEvents, CaptureEndsWhenThePressedObjectLeavesTheStage) {
  platform::testing::Driver driver(400, 300);
  auto a = box(0, 0, 100, 100);
  auto b = box(200, 0, 100, 100);
  driver.stage().addChild(a);
  driver.stage().addChild(b);
  int aUps = 0, bUps = 0, bMoves = 0, stageUps = 0;
  auto s1 = a->on(MouseEvent::MOUSE_UP, [&](Event&) { ++aUps; });
  auto s2 = b->on(MouseEvent::MOUSE_UP, [&](Event&) { ++bUps; });
  auto s3 = b->on(MouseEvent::MOUSE_MOVE, [&](Event&) { ++bMoves; });
  auto s4 = driver.stage().on(MouseEvent::MOUSE_UP, [&](Event&) { ++stageUps; });
  driver.press(50, 50);
  // The local reference a keeps the object alive off the stage, so its listener can still receive
  // the release.
  driver.stage().removeChild(a.get());
  driver.move(250, 50);
  driver.release(250, 50);
  EXPECT_EQ(aUps, 1);
  EXPECT_EQ(bMoves, 1);
  EXPECT_EQ(bUps, 1);
  // Only b's release can bubble to the stage, because a no longer has a path there; hence one and
  // not two.
  EXPECT_EQ(stageUps, 1);
}
