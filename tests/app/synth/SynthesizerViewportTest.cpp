// The Computer Room on stages too small for its art at a readable size: the art keeps its
// size and scrolls inside the area below the bar, and whatever is out of view can be
// scrolled to with the wheel and worked as usual.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "StoredKeys.h"
#include "SynthTestUtil.h"
#include "Utils.h"
#include "applications/kvApp/DocClass.h"
#include "platform/controls/ScrollPane.h"
#include "platform/core/Ref.h"

using namespace synth_test;
using platform::Point;
using platform::Rect;

namespace {

// The hub on a stage of the given size with the Computer Room open, as a person opens it.
struct OpenRoom {
  OpenRoom(int w, int h) : d(w, h) {
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
    hub = platform::make<kvApp::DocClass>(d.stage());
    d.advance(0);
    d.click(*hub->homeButtons()[0]);
    d.advance(30);  // past the second layout
    room = dynamic_cast<synth::Synthesizer*>(hub->mcComputerRoom());
  }
  ~OpenRoom() { hub->destroy(); }

  Rect onStage(const platform::DisplayObject& o) const { return o.getBounds(o.stage()); }
  // The area below the bar.
  Rect below() {
    const double bar = kvApp::DocClass::topNavHeight;
    return {0, bar, d.stage().stageWidth() * 1.0, d.stage().stageHeight() - bar};
  }
  // What the viewport shows, on the stage.
  Rect view() const {
    platform::ScrollPane* p = room->viewport();
    const Rect r = p->viewRect();
    const Point a = p->localToGlobal({r.x, r.y}), b = p->localToGlobal({r.right(), r.bottom()});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  // A point of the view over which the wheel scrolls: not over a stepper, which takes it.
  Point wheelPoint() {
    const Rect v = view();
    for (Point p : {Point{v.x + 4, v.y + 4}, Point{v.right() - 4, v.y + 4},
                    Point{v.x + 4, v.bottom() - 4}, Point{v.right() - 4, v.bottom() - 4}}) {
      bool stepper = false;
      for (auto* o = d.stage().hitTarget(p.x, p.y); o; o = o->parent())
        stepper = stepper || dynamic_cast<platform::NumericStepper*>(o);
      if (!stepper) return p;
    }
    ADD_FAILURE() << "every corner of the view is over a stepper";
    return {v.x + 4, v.y + 4};
  }
  // Turns the wheel a line at a time towards the end until p is in view, well inside it.
  bool scrollToShow(const std::function<Point()>& p) {
    auto shown = [&](bool across) {
      const Rect v = view();
      const Point q = p();
      return across ? q.x > v.x + 8 && q.x < v.right() - 8 : q.y > v.y + 8 && q.y < v.bottom() - 8;
    };
    for (bool across : {false, true}) {
      // Sideways is the plain wheel where nothing scrolls up and down, else Shift and the wheel.
      const bool shift = across && room->viewport()->maxVerticalScrollPosition() > 0;
      for (int i = 0; i < 500 && !shown(across); ++i) {
        const Point at = wheelPoint();
        d.stage().setModifiers(shift, false, false);
        d.wheel(at.x, at.y, -1);
        d.stage().setModifiers(false, false, false);
      }
      if (!shown(across)) {
        ADD_FAILURE() << (across ? "sideways" : "up and down") << ": " << p().x << ", " << p().y
                      << " stays out of view";
        return false;
      }
    }
    return true;
  }

  Folders folders;
  platform::testing::Driver d;
  platform::Ref<kvApp::DocClass> hub;
  synth::Synthesizer* room = nullptr;
};

bool inside(const Rect& in, const Rect& out) {
  return in.x >= out.x - 0.5 && in.y >= out.y - 0.5 && in.right() <= out.right() + 0.5 &&
         in.bottom() <= out.bottom() + 0.5;
}

// Pressing the up arrow of a stepper, at its top right.
Point upArrowOf(const platform::NumericStepper& st) {
  return st.localToGlobal({st.stepperWidth() - 4, 5});
}

}  // namespace

// The last step of the grid and the steps-per-octave stepper lie at the far end of the art:
// out of view at first, reached with the wheel, and then they take a press. On a tall
// stage only the panel's right edge is left over, and the plain wheel reaches it.
TEST(RoomViewport, FarPartsAreScrolledIntoViewAndThenPressed) {
  enum Target { LastCell, StepsStepper, RightEdge };
  const struct {
    int w, h;
    Target target;
  } cases[] = {{660, 660, LastCell}, {660, 660, StepsStepper}, {800, 1280, RightEdge}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " target " +
                 std::to_string(c.target));
    OpenRoom r(c.w, c.h);
    ASSERT_NE(r.room, nullptr);
    ASSERT_NE(r.room->viewport(), nullptr) << "the art does not fit at a readable size";
    EXPECT_DOUBLE_EQ(r.room->artScale(), synth::Synthesizer::minimumScale());
    EXPECT_TRUE(inside(r.onStage(*r.room), r.below()));
    EXPECT_EQ(r.room->viewport()->horizontalScrollPosition(), 0) << "starts at the top left";
    EXPECT_EQ(r.room->viewport()->verticalScrollPosition(), 0);

    platform::NumericStepper& steps = *r.room->stepperSteps();
    const int last = synth::MatrixSequencer::kSteps - 1;
    platform::DisplayObject& screen = *r.room->screen();
    auto target = [&] {
      switch (c.target) {
        case LastCell:
          return r.d.centreOf(*r.room->sequencer()->cell(last, 7));
        case StepsStepper:
          return upArrowOf(steps);
        case RightEdge:
          break;
      }
      const Rect b = screen.getBounds(&screen);
      return screen.localToGlobal({b.right() - 12, b.y + b.height / 2});
    };
    EXPECT_FALSE(r.view().contains(target().x, target().y)) << "out of view at first";
    ASSERT_TRUE(r.scrollToShow(target));
    EXPECT_EQ(steps.value(), 12) << "the wheel scrolled and changed no stepper";
    r.d.click(target().x, target().y);
    if (c.target == LastCell) {
      EXPECT_EQ(r.room->sequencer()->stepNote(last).note, 7);
    } else if (c.target == StepsStepper) {
      EXPECT_EQ(steps.value(), 13);
    }
  }
}

// Dragging a knob in a scrolled view turns it; the view does not move with the pointer.
TEST(RoomViewport, KnobDragTurnsTheKnobNotTheView) {
  OpenRoom r(660, 660);
  ASSERT_NE(r.room->viewport(), nullptr);
  platform::ScrollPane& pane = *r.room->viewport();
  pane.setVerticalScrollPosition(40);
  pane.setHorizontalScrollPosition(30);
  synth::Knob& knob = *r.room->pitch();
  const Point at = r.d.centreOf(knob);
  ASSERT_TRUE(r.view().contains(at.x, at.y));
  const double before = knob.level();
  r.d.press(at.x, at.y);
  for (int dy = 10; dy <= 40; dy += 10) r.d.move(at.x + 3, at.y - dy);
  r.d.release();
  EXPECT_GT(knob.level(), before + 0.1);
  EXPECT_EQ(pane.verticalScrollPosition(), 40);
  EXPECT_EQ(pane.horizontalScrollPosition(), 30);
}

// The room follows the stage: into a viewport when the stage shrinks below what the art
// needs, its scroll kept within the new ends, and out again as it was when it grows back.
TEST(RoomViewport, FollowsStageResizes) {
  OpenRoom r(1280, 800);
  ASSERT_NE(r.room, nullptr);
  EXPECT_EQ(r.room->viewport(), nullptr) << "fits at 1280 x 800";
  const double fitted = r.room->artScale();
  const Rect wide = r.onStage(*r.room);
  EXPECT_GT(fitted, synth::Synthesizer::minimumScale());

  r.d.resize(660, 660);
  r.d.advance(20);
  ASSERT_NE(r.room->viewport(), nullptr);
  EXPECT_DOUBLE_EQ(r.room->artScale(), synth::Synthesizer::minimumScale());
  EXPECT_TRUE(inside(r.onStage(*r.room), r.below()));
  EXPECT_NEAR(r.onStage(*r.room).width, 660, 0.5) << "the viewport takes the stage's width";
  platform::ScrollPane& pane = *r.room->viewport();
  pane.setHorizontalScrollPosition(pane.maxHorizontalScrollPosition());
  pane.setVerticalScrollPosition(pane.maxVerticalScrollPosition());

  // Taller: nothing left to scroll up and down, and the sideways end is the new one.
  r.d.resize(800, 1280);
  r.d.advance(20);
  ASSERT_EQ(r.room->viewport(), &pane);
  EXPECT_EQ(pane.maxVerticalScrollPosition(), 0);
  EXPECT_EQ(pane.horizontalScrollPosition(), pane.maxHorizontalScrollPosition());
  EXPECT_TRUE(inside(r.onStage(*r.room), r.below()));
  EXPECT_TRUE(r.view().contains(r.d.centreOf(*r.room->stepperSteps()).x,
                                r.d.centreOf(*r.room->stepperSteps()).y))
      << "still at the far end";

  r.d.resize(1280, 800);
  r.d.advance(20);
  EXPECT_EQ(r.room->viewport(), nullptr);
  EXPECT_EQ(r.room->art()->parent(), r.room);
  EXPECT_DOUBLE_EQ(r.room->artScale(), fitted);
  const Rect back = r.onStage(*r.room);
  EXPECT_NEAR(back.x, wide.x, 0.01);
  EXPECT_NEAR(back.y, wide.y, 0.01);
  EXPECT_NEAR(back.width, wide.width, 0.01);
  r.d.click(*r.room->sequencer()->cell(2, 9));
  EXPECT_EQ(r.room->sequencer()->stepNote(2).note, 9) << "the art takes presses again";
}

// The screen is chosen for the area below the bar when the room opens: the stacked one where
// it shows larger. Either way every control is the art's own, not a stand-in.
TEST(RoomViewport, TallAreasGetTheStackedScreen) {
  const struct {
    int w, h;
    const char* symbol;
  } cases[] = {{1280, 800, synth::Synthesizer::kScreenSymbol},
               {1920, 1080, synth::Synthesizer::kScreenSymbol},
               {800, 1280, synth::Synthesizer::kTallScreenSymbol},
               {660, 660, synth::Synthesizer::kTallScreenSymbol}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    OpenRoom r(c.w, c.h);
    ASSERT_NE(r.room->screen(), nullptr);
    EXPECT_EQ(r.room->screen()->symbolName(), c.symbol);
    synth::Synthesizer& s = *r.room;
    for (platform::DisplayObject* o : std::initializer_list<platform::DisplayObject*>{
             s.volume(), s.pitch(), s.rate(), s.depth(), s.stepperTempo(), s.stepperOctave(),
             s.stepperSemitone(), s.stepperSteps(), s.stepperTimes(), s.btnPlay(), s.btnStop(),
             s.txtFormula(), s.btnClear(), s.btnExport(), s.exportProgress(), s.txtExport()})
      EXPECT_TRUE(s.screen()->contains(o)) << o->name();
    // The grid sits in the art's well: its last cell lies on the panel.
    EXPECT_TRUE(inside(r.onStage(*s.sequencer()->cell(synth::MatrixSequencer::kSteps - 1, 12)),
                       r.onStage(*s.screen())));
  }
}
