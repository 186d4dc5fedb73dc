// The modal layer as a person meets it on the desktop: a dialog shuts off the windows
// beneath it, an alert shuts off its dialog until OK, alerts share one window, and
// however the windows close, the blocker ends up where it belongs and nothing is left
// listening.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Utils.h"
#include "objects/KVClip.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/Container.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "platform/testing/Driver.h"
#include "utils/Utils.h"
#include "window/AlertBox.h"
#include "window/CursorManager.h"
#include "window/DialogBox.h"
#include "window/DialogBoxManager.h"
#include "window/ScrollBars.h"
#include "window/Win.h"
#include "window/WinButton.h"
#include "window/WindowManager.h"
#include "window/XPwinBtn.h"

using platform::Container;
using platform::DisplayObject;
using platform::make;
using platform::MouseEvent;
using platform::Ref;
using platform::testing::Driver;
using window::AlertBox;
using window::CursorManager;
using window::DialogBox;
using window::DialogBoxManager;
using window::Win;
using window::WinButton;
using window::WindowManager;

namespace {

Ref<KVClip> block(double w, double h, const std::string& colour) {
  auto b = Utils::fill(colour);
  b->setWidth(w);
  b->setHeight(h);
  return b;
}

// The Transcriber's desktop: a holder with the window stack, the modal layer above it and
// the cursor arrows on top; one ordinary window holds a control that counts its presses.
struct Desktop {
  Driver d{1280, 800};
  Ref<Container> holder = make<Container>();
  Ref<WindowManager> wm;
  Ref<DialogBoxManager> layer;
  Ref<Win> under;
  int pressesUnder = 0;
  platform::Subscription underSub;

  Desktop() {
    Utils::scaleMultiplier = 1;
    Utils::FontSizeScaleMultiplier = 1;
    d.stage().addChild(holder);
    CursorManager::instance().init(*holder);
    wm = make<WindowManager>();
    holder->addChildAt(wm, 0);
    layer = make<DialogBoxManager>();
    holder->addChildAt(layer, 1);
    under = wm->newWindow();
    under->setPosition(40, 40);
    under->setWindowWidth(360);
    under->setWindowHeight(260);
    auto control = block(200, 100, "7fb2e5");
    underSub = control->on(MouseEvent::MOUSE_DOWN, [this](platform::Event&) { ++pressesUnder; });
    under->contentInside(control);
    frame();
  }
  ~Desktop() {
    underSub.reset();
    if (layer) layer->destroy();
    if (wm) wm->destroy();
    Utils::scaleMultiplier = savedScale;
    Utils::FontSizeScaleMultiplier = savedFont;
  }
  void frame() { d.advance(platform::AppLoop::kFrameMs + 0.5); }
  // A person clicks the control in the window beneath (at (44, 71) to (244, 171)).
  void clickUnder() {
    d.move(120, 120);
    frame();
    d.click(120, 120);
    frame();
  }
  void click(const DisplayObject& o) {
    platform::Point c = d.centreOf(o);
    d.move(c.x, c.y);
    frame();
    d.click(c.x, c.y);
    frame();
  }
  // The layer's children bottom to top: "dialog", "lock", "alert".
  std::vector<std::string> stacking() const {
    std::vector<std::string> v;
    for (int i = 0; i < layer->numChildren(); ++i) {
      DisplayObject* o = layer->getChildAt(i);
      if (o == layer->lockBtn())
        v.push_back(layer->lockBtn()->visible() ? "lock" : "(lock)");
      else if (o == layer->dialogWindow())
        v.push_back("dialog");
      else if (o == layer->alertWindow())
        v.push_back("alert");
      else
        v.push_back("?");
    }
    return v;
  }

  double savedScale = Utils::scaleMultiplier;
  double savedFont = Utils::FontSizeScaleMultiplier;
};

// A dialog drawn as the Transcriber draws them: a 400 × 260 background with a Close button
// on it, and a shadow piece past its right edge that the window does not grow for.
class TestDialog : public DialogBox {
 public:
  explicit TestDialog(DialogBoxManager* layer) : DialogBox(drawing(), layer) {
    fitToBackground();
    if (auto* b = closeButton())
      sub_ = b->on(MouseEvent::CLICK, [this](platform::Event&) {
        ++clicks;
        win()->closeWindow();
      });
  }
  WinButton* closeButton() const { return dynamic_cast<WinButton*>(piece("btnClose")); }
  void end() override { ++ends; }
  void destroy() override {
    sub_.reset();
    DialogBox::destroy();
  }
  int clicks = 0, ends = 0;

 private:
  static Ref<DisplayObject> drawing() {
    auto d = make<Container>();
    auto bg = block(400, 260, "f4f2ea");
    bg->setName("background");
    d->addChild(bg);
    auto shadow = block(30, 30, "999999");
    shadow->setX(420);
    d->addChild(shadow);
    auto btn = make<WinButton>(75);
    btn->setName("btnClose");
    btn->setPosition(300, 220);
    btn->setTextCenter("Close");
    d->addChild(btn);
    return d;
  }
  platform::Subscription sub_;
};

Ref<AlertBox> alert(DialogBoxManager* layer, const std::string& text) {
  auto a = make<AlertBox>(layer);
  a->setText(text);
  return a;
}

TEST(DialogBoxTest, DialogFitsItsBackgroundCentredAndShutsOffTheWindowsBeneath) {
  Desktop s;
  s.clickUnder();
  ASSERT_EQ(s.pressesUnder, 1) << "the control beneath takes presses before any dialog";

  auto dlg = make<TestDialog>(s.layer.get());
  s.frame();
  Win* w = dlg->win();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, s.layer->dialogWindow());
  EXPECT_EQ(w->windowType(), "xp");
  // 400 × 260 inside an xp frame; centred on 1280 × 800, 252.5 rounding up.
  EXPECT_EQ(w->windowWidth(), 408);
  EXPECT_EQ(w->windowHeight(), 295);
  EXPECT_EQ(w->x(), 436);
  EXPECT_EQ(w->y(), 253);
  EXPECT_FALSE(w->scrollBars()->verticalShown() || w->scrollBars()->horizontalShown())
      << "art past the background is no reason to scroll";
  EXPECT_EQ((std::vector<std::string>{"lock", "dialog"}), s.stacking());

  s.clickUnder();
  EXPECT_EQ(s.pressesUnder, 1) << "a press beside the dialog reaches nothing beneath";
  EXPECT_EQ(s.wm->windows().size(), 1u);

  s.click(*dlg->closeButton());
  EXPECT_EQ(dlg->clicks, 1);
  EXPECT_EQ(dlg->ends, 1);
  EXPECT_TRUE(dlg->disposed()) << "the window ends its dialog";
  EXPECT_EQ(s.layer->dialogWindow(), nullptr);
  EXPECT_EQ((std::vector<std::string>{"(lock)"}), s.stacking());
  s.clickUnder();
  EXPECT_EQ(s.pressesUnder, 2) << "with the dialog gone the window beneath takes presses again";
}

TEST(DialogBoxTest, AlertOverADialogShutsTheDialogOffUntilOK) {
  Desktop s;
  auto dlg = make<TestDialog>(s.layer.get());
  auto a = alert(s.layer.get(), "The song could not be loaded.");
  s.frame();
  ASSERT_NE(a->win(), nullptr);
  EXPECT_EQ(a->win(), s.layer->alertWindow());
  EXPECT_EQ((std::vector<std::string>{"dialog", "lock", "alert"}), s.stacking());

  // The dialog's button lies outside the alert but under the blocker.
  s.click(*dlg->closeButton());
  EXPECT_EQ(dlg->clicks, 0);
  ASSERT_NE(s.layer->dialogWindow(), nullptr);

  s.click(*a->btnOK());
  EXPECT_EQ(s.layer->alertWindow(), nullptr);
  EXPECT_TRUE(a->disposed());
  EXPECT_EQ((std::vector<std::string>{"lock", "dialog"}), s.stacking())
      << "the blocker returns beneath the dialog";

  s.click(*dlg->closeButton());
  EXPECT_EQ(dlg->clicks, 1) << "the dialog takes presses again";
  EXPECT_EQ((std::vector<std::string>{"(lock)"}), s.stacking());
}

TEST(DialogBoxTest, TwoAlertsShareOneWindowBothReadableAndOneOKClosesBoth) {
  Desktop s;
  auto first = alert(s.layer.get(), "First message");
  auto second = alert(s.layer.get(), "Second message");
  s.frame();
  Win* w = first->win();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(second->win(), w);
  EXPECT_EQ((std::vector<std::string>{"lock", "alert"}), s.stacking());

  // Both texts show: the second alert lies beneath the first, inside the window.
  ASSERT_EQ(first->textBlocks().size(), 1u);
  ASSERT_EQ(second->textBlocks().size(), 1u);
  auto onStage = [&](const DisplayObject& o) { return o.getBounds(&s.d.stage()); };
  auto t1 = onStage(*first->textBlocks()[0]);
  auto t2 = onStage(*second->textBlocks()[0]);
  auto wb = onStage(*w->inside());
  EXPECT_GE(t2.y, t1.y + t1.height);
  EXPECT_EQ(first->textBlocks()[0]->text(), "First message");
  EXPECT_GT(t1.width, 0);
  EXPECT_LE(t2.y + t2.height, w->y() + w->windowHeight());
  EXPECT_GE(t1.y, wb.y);
  // The window grew around both, and only the lowest OK is offered.
  EXPECT_EQ(w->windowHeight(), first->height() + second->height() + 35);
  EXPECT_FALSE(first->btnOK()->visible());
  EXPECT_TRUE(second->btnOK()->visible());

  s.click(*second->btnOK());
  EXPECT_EQ(s.layer->alertWindow(), nullptr);
  EXPECT_TRUE(first->disposed());
  EXPECT_TRUE(second->disposed());
  EXPECT_EQ((std::vector<std::string>{"(lock)"}), s.stacking());
}

// Where the blocker lies as a person opens and closes dialogs and alerts, by every way of
// closing them.
TEST(DialogBoxTest, BlockerFollowsTheModalWindows) {
  enum class Act { Dialog, Alert, OK, AlertCross, DialogCross, CloseDefault };
  struct Step {
    Act act;
    std::vector<std::string> stacking;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;
  };
  using V = std::vector<std::string>;
  const std::vector<Row> rows = {
      {"alert alone, closed by OK", {{Act::Alert, V{"lock", "alert"}}, {Act::OK, V{"(lock)"}}}},
      {"alert over dialog, closed by its title-bar cross",
       {{Act::Dialog, V{"lock", "dialog"}},
        {Act::Alert, V{"dialog", "lock", "alert"}},
        {Act::Alert, V{"dialog", "lock", "alert"}},
        {Act::AlertCross, V{"lock", "dialog"}},
        {Act::DialogCross, V{"(lock)"}}}},
      {"the layer's own close takes the dialog",
       {{Act::Dialog, V{"lock", "dialog"}}, {Act::CloseDefault, V{"(lock)"}}}},
      {"closing when nothing is open only hides the blocker", {{Act::CloseDefault, V{"(lock)"}}}},
      {"a dialog opened under a showing alert goes beneath the blocker",
       {{Act::Alert, V{"lock", "alert"}},
        {Act::Dialog, V{"dialog", "lock", "alert"}},
        {Act::OK, V{"lock", "dialog"}},
        {Act::CloseDefault, V{"(lock)"}}}},
      {"closing the dialog hides the blocker though an alert remains",
       {{Act::Dialog, V{"lock", "dialog"}},
        {Act::Alert, V{"dialog", "lock", "alert"}},
        {Act::CloseDefault, V{"(lock)", "alert"}},
        {Act::OK, V{"(lock)"}}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Desktop s;
    std::vector<Ref<DialogBox>> made;
    Ref<AlertBox> lastAlert;
    for (const Step& st : r.steps) {
      switch (st.act) {
        case Act::Dialog:
          made.push_back(make<TestDialog>(s.layer.get()));
          break;
        case Act::Alert:
          lastAlert = alert(s.layer.get(), "Something went wrong.");
          made.push_back(lastAlert);
          break;
        case Act::OK:
          s.click(*lastAlert->btnOK());
          break;
        case Act::AlertCross:
          s.click(*s.layer->alertWindow()->closeBtn());
          break;
        case Act::DialogCross:
          s.click(*s.layer->dialogWindow()->closeBtn());
          break;
        case Act::CloseDefault:
          s.layer->closeWindow();
          break;
      }
      s.frame();
      EXPECT_EQ(st.stacking, s.stacking());
      // The blocker shows exactly when it has a window above it.
      s.clickUnder();
      EXPECT_EQ(s.pressesUnder, s.layer->lockBtn()->visible() ? 0 : 1);
      s.pressesUnder = 0;
    }
  }
}

// Dialogs made while one is open share its window; closing it stops and ends every one.
TEST(DialogBoxTest, ClosingASharedDialogWindowEndsEveryDialogInIt) {
  Desktop s;
  auto a = make<TestDialog>(s.layer.get());
  auto b = make<TestDialog>(s.layer.get());
  ASSERT_EQ(a->win(), b->win());
  s.frame();
  s.click(*s.layer->dialogWindow()->closeBtn());
  for (auto* dlg : {a.get(), b.get()}) {
    EXPECT_EQ(dlg->ends, 1);
    EXPECT_TRUE(dlg->disposed());
    EXPECT_TRUE(dlg->closeButton() == nullptr || dlg->closeButton()->disposed());
  }
  EXPECT_EQ(s.layer->dialogWindow(), nullptr);
}

TEST(DialogBoxTest, ClosingEverythingLeavesNoListenerBehind) {
  Driver d{1280, 800};
  platform::Stage& stage = d.stage();
  auto holder = make<Container>();
  stage.addChild(holder);
  CursorManager::instance().init(*holder);
  auto layer = make<DialogBoxManager>();
  holder->addChild(layer);
  ASSERT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_UP));

  auto dlg = make<TestDialog>(layer.get());
  auto a1 = alert(layer.get(), "One");
  auto a2 = alert(layer.get(), "Two");
  d.advance(40);
  Ref<Win> dw(layer->dialogWindow()), aw(layer->alertWindow());
  EXPECT_TRUE(stage.hasEventListener(MouseEvent::MOUSE_UP));
  EXPECT_TRUE(CursorManager::instance().isRegistered(*dw));

  d.click(d.centreOf(*a2->btnOK()).x, d.centreOf(*a2->btnOK()).y);
  layer->destroy();
  d.advance(40);
  EXPECT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_UP));
  EXPECT_FALSE(stage.hasEventListener(MouseEvent::MOUSE_LEAVE));
  EXPECT_FALSE(CursorManager::instance().isRegistered(*dw));
  EXPECT_FALSE(CursorManager::instance().isRegistered(*aw));
  EXPECT_TRUE(dlg->disposed() && a1->disposed() && a2->disposed());
  EXPECT_EQ(DialogBoxManager::instance(), nullptr);
  // A click where the dialog was reaches nothing that is gone.
  d.click(640, 400);
  d.advance(40);
}

TEST(DialogBoxTest, UtilsAlertOpensInTheLayerMadeLast) {
  Driver d{1280, 800};
  auto holder = make<Container>();
  d.stage().addChild(holder);
  CursorManager::instance().init(*holder);
  EXPECT_EQ(utils::Utils::alert("nowhere to show"), nullptr) << "no desktop, no alert";

  auto older = make<DialogBoxManager>();
  auto layer = make<DialogBoxManager>();
  holder->addChild(older);
  holder->addChild(layer);
  EXPECT_EQ(DialogBoxManager::instance(), layer.get());
  AlertBox* a = utils::Utils::alert("Upload finished.");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->win(), layer->alertWindow());
  EXPECT_EQ(older->alertWindow(), nullptr);
  ASSERT_EQ(a->textBlocks().size(), 1u);
  EXPECT_EQ(a->textBlocks()[0]->text(), "Upload finished.");
  // The alert drawing is 230 × 132; its window is centred.
  EXPECT_EQ(layer->alertWindow()->windowWidth(), 238);
  EXPECT_EQ(layer->alertWindow()->x(), 521);
  EXPECT_EQ(layer->alertWindow()->y(), 317);
  layer->destroy();
  older->destroy();
  EXPECT_EQ(DialogBoxManager::instance(), nullptr);
}

// A desktop with a window, a dialog and an alert over it, for a person to look at.
TEST(DialogBoxTest, DesktopPicture) {
  Desktop s;
  auto dlg = make<TestDialog>(s.layer.get());
  auto a =
      alert(s.layer.get(), "The recording could not be saved. Check the free space and try again.");
  s.frame();
  s.frame();
  const char* env = std::getenv("KV_DIALOGS_PNG");
  const std::string path = env ? env : ::testing::TempDir() + "/dialogs.png";
  ASSERT_TRUE(s.d.writePng(path));
  // The blocker darkens the window beneath; the alert's message area is light.
  Win* aw = s.layer->alertWindow();
  auto inAlert = s.d.rgb(static_cast<int>(aw->x() + 20), static_cast<int>(aw->y() + 40));
  EXPECT_GT(inAlert & 0xff, 0xe0u) << "the alert is above the blocker";
  Win* dw = s.layer->dialogWindow();
  auto inDialog = s.d.rgb(static_cast<int>(dw->x() + 10), static_cast<int>(dw->y() + 60));
  EXPECT_LT(inDialog & 0xff, 0xe0u) << "the dialog lies under the blocker";
}

}  // namespace
