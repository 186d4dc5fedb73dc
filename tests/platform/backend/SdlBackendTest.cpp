// The window backend on SDL's dummy video driver (no display needed): SDL events go in
// as a person's input would arrive from the desktop, and the stage must see the system's
// events.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/display/InputEvents.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Screen.h"
#include "platform/system/System.h"
#include "platform/text/TextField.h"

using namespace platform;

namespace {

// Runs a real backend on SDL's dummy drivers. The box covers 100 to 200 on both axes, so a press
// at (150, 150) hits it and one at (20, 20) misses. Tests push SDL events and then call settle()
// before they look at log_ or the stage.
class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL picks its drivers when its subsystems start, so these must be set before open(). The
    // last argument replaces a value the caller's environment already has.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    backend_ = std::make_unique<SdlBackend>(SdlBackendOptions{640, 480, false, "Kelvor test"});
    // A skip here returns from SetUp and leaves out the test body, but TearDown still runs, so it
    // must cope with a null box_ and no subscriptions.
    if (!backend_->open()) GTEST_SKIP() << "no SDL dummy video: " << backend_->error();
    box_ = make<Container>();
    box_->graphics().beginFill(0x336699);
    box_->graphics().drawRect(0, 0, 100, 100);
    box_->setPosition(100, 100);
    stage().addChild(box_);
    for (const char* type : {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK})
      subs_.push_back(box_->on(type, [this](Event& e) { log_.push_back(e.type()); }));
    // Lets the first frames pass, so that a test starts from a stage already drawn and idle; the
    // frame counting test relies on this.
    settle();
  }
  void TearDown() override {
    // Listeners and the box go before the backend that owns the stage they are attached to.
    subs_.clear();
    box_ = nullptr;
    backend_.reset();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_AUDIODRIVER");
  }

  Stage& stage() { return backend_->stage(); }
  // Turns until whatever was pushed is handled and `frames` more frames have run.
  void settle(int frames = 2) {
    // The goal is a frame count, not a number of turns, because a turn need not run a frame. The
    // cap of 1000 turns keeps a stalled loop from hanging; settle() then returns early without
    // failing, and the checks that follow have to notice.
    std::uint64_t until = AppLoop::instance().frameCount() + frames;
    for (int i = 0; i < 1000 && AppLoop::instance().frameCount() < until; ++i) backend_->turn();
  }
  // SDL_PushEvent copies the event, so a local one will do, and returns 1 only if it was queued.
  // The assertion leaves just this helper; the test goes on.
  void push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
  // `which` names the mouse the event came from. SDL puts SDL_TOUCH_MOUSEID there for mouse events
  // it makes out of touches.
  void mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.windowID = backend_->windowId();
    ev.button.which = which;
    ev.button.button = button;
    ev.button.x = x;
    ev.button.y = y;
    push(ev);
  }
  // Finger positions are fractions of the window from 0 to 1, not pixels: x = 150 / 640 lands on
  // pixel 150.
  void finger(Uint32 type, SDL_TouchID touch, SDL_FingerID id, float fx, float fy) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = touch;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = fx;
    ev.tfinger.y = fy;
    push(ev);
  }
  void windowEvent(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = backend_->windowId();
    ev.window.event = what;
    push(ev);
  }

  std::unique_ptr<SdlBackend> backend_;
  Ref<Container> box_;
  std::vector<Subscription> subs_;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(SdlBackendTest, MouseAndTouchBecomePointerEventsAndTouchCopiesAreIgnored) {
  EXPECT_EQ(stage().stageWidth(), 640);
  EXPECT_EQ(stage().stageHeight(), 480);

  mouseButton(SDL_MOUSEBUTTONDOWN, 150, 150);
  mouseButton(SDL_MOUSEBUTTONUP, 150, 150);
  settle();
  EXPECT_EQ(log_, (std::vector<std::string>{"mouseDown", "mouseUp", "click"}));

  // SDL's mouse copies of touches, and buttons other than the first, are not the pointer.
  log_.clear();
  mouseButton(SDL_MOUSEBUTTONDOWN, 150, 150, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  mouseButton(SDL_MOUSEBUTTONUP, 150, 150, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  mouseButton(SDL_MOUSEBUTTONDOWN, 150, 150, SDL_BUTTON_RIGHT);
  mouseButton(SDL_MOUSEBUTTONUP, 150, 150, SDL_BUTTON_RIGHT);
  settle();
  EXPECT_TRUE(log_.empty());

  // A finger at (150, 150) of 640 × 480 is the pointer; a second finger meanwhile is not,
  // nor is SDL's touch copy of a mouse event.
  finger(SDL_FINGERDOWN, 7, 1, 150.f / 640, 150.f / 480);
  // The second finger is at (576, 432), off the box. If its release ended the first finger's
  // press, the box would miss its mouseUp and click.
  finger(SDL_FINGERDOWN, 7, 2, 0.9f, 0.9f);
  finger(SDL_FINGERUP, 7, 2, 0.9f, 0.9f);
  finger(SDL_FINGERUP, 7, 1, 150.f / 640, 150.f / 480);
  // No other finger is down by now, so only the touch id can be the reason these two are ignored.
  finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 3, 150.f / 640, 150.f / 480);
  finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 3, 150.f / 640, 150.f / 480);
  settle();
  EXPECT_EQ(log_, (std::vector<std::string>{"mouseDown", "mouseUp", "click"}));
  EXPECT_FALSE(stage().mouseButtonDown());
}

TEST_F(SdlBackendTest, WheelKeysTextAndFocusLossReachTheStage) {
  std::vector<int> wheel;
  std::vector<unsigned> keys;
  std::string text;
  int deactivated = 0;
  subs_.push_back(box_->on(MouseEvent::MOUSE_WHEEL,
                           [&](Event& e) { wheel.push_back(static_cast<MouseEvent&>(e).delta); }));
  subs_.push_back(stage().on(KeyboardEvent::KEY_DOWN, [&](Event& e) {
    keys.push_back(static_cast<KeyboardEvent&>(e).keyCode);
  }));
  subs_.push_back(stage().on(TextEvent::TEXT_INPUT,
                             [&](Event& e) { text += static_cast<TextEvent&>(e).text; }));
  subs_.push_back(stage().on(Event::DEACTIVATE, [&](Event&) { ++deactivated; }));

  // The wheel events below are given no position, so the pointer must first be moved over the box,
  // where the wheel listener is.
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = backend_->windowId();
  move.motion.x = move.motion.y = 150;
  push(move);
  for (auto [y, dir] : {std::pair{1.f, SDL_MOUSEWHEEL_NORMAL},
                        {1.f, SDL_MOUSEWHEEL_FLIPPED},
                        {0.5f, SDL_MOUSEWHEEL_NORMAL}}) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = backend_->windowId();
    // The cast turns 0.5 into 0, so the half notch is carried by preciseY alone. At three lines a
    // notch it makes 1.5 lines, of which one whole line arrives at once. The flipped direction
    // turns the sign, giving -3.
    ev.wheel.y = static_cast<Sint32>(y);
    ev.wheel.preciseY = y;
    ev.wheel.direction = dir;
    push(ev);
  }
  for (SDL_Keycode sym : {SDLK_a, SDLK_LEFT, SDLK_LGUI}) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = backend_->windowId();
    ev.key.keysym.sym = sym;
    // The position is looked up from the symbol in SDL's current layout, so the two agree as they
    // would for a real key press.
    ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    push(ev);
  }
  SDL_Event te{};
  te.type = SDL_TEXTINPUT;
  te.text.windowID = backend_->windowId();
  // One character in two UTF-8 bytes, which must reach the stage unsplit and unchanged.
  SDL_strlcpy(te.text.text, "\xc3\xa9", sizeof(te.text.text));
  push(te);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  settle();

  // One notch is three lines; half notches add up.
  EXPECT_EQ(wheel, (std::vector<int>{3, -3, 1}));
  EXPECT_EQ(keys, (std::vector<unsigned>{65, 37}));  // the system key has no code
  EXPECT_EQ(text, "\xc3\xa9");
  EXPECT_EQ(deactivated, 1);
}

TEST_F(SdlBackendTest, TextInputIsOnOnlyWhileAnInputFieldHasTheFocus) {
  auto field = make<TextField>();
  field->setType(TextFieldType::Input);
  // The field spans 300 to 500 across and 300 to 330 down: the click at (310, 310) gives it the
  // focus, and the one at (20, 20) lands outside both it and the box.
  field->setPosition(300, 300);
  field->setWidth(200);
  field->setHeight(30);
  stage().addChild(field);
  settle();
  // Being on the stage is not enough; the field needs the focus.
  EXPECT_FALSE(SDL_IsTextInputActive());
  mouseButton(SDL_MOUSEBUTTONDOWN, 310, 310);
  mouseButton(SDL_MOUSEBUTTONUP, 310, 310);
  settle();
  EXPECT_TRUE(SDL_IsTextInputActive());
  mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20);
  mouseButton(SDL_MOUSEBUTTONUP, 20, 20);
  settle();
  EXPECT_FALSE(SDL_IsTextInputActive());
  field->dispose();
}

TEST_F(SdlBackendTest, DrawsOnlyFramesInWhichSomethingChanged) {
  std::uint64_t drawn = backend_->framesDrawn();
  EXPECT_GE(drawn, 1u);
  std::uint64_t ticks = AppLoop::instance().frameCount();
  // Ten idle frames must move the tick count but leave the drawn count as it was.
  settle(10);
  EXPECT_GT(AppLoop::instance().frameCount(), ticks) << "the frame tick runs while idle";
  EXPECT_EQ(backend_->framesDrawn(), drawn) << "but nothing is drawn";

  // One change costs one drawing, though settle() runs two frames; the five frames after that add
  // none.
  box_->setX(120);
  settle();
  EXPECT_EQ(backend_->framesDrawn(), drawn + 1);
  settle(5);
  EXPECT_EQ(backend_->framesDrawn(), drawn + 1);
}

TEST_F(SdlBackendTest, ClosingTheWindowOrQuittingEndsTheRun) {
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  // Were the close not handled, this call would hang rather than fail an expectation.
  backend_->run();  // returns once the close is handled
  EXPECT_TRUE(AppLoop::instance().quitRequested());

  // The request stays set after run() returns. Without clearing it, the second run could end on
  // the old request and prove nothing about SDL_QUIT.
  AppLoop::instance().cancelQuit();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  backend_->run();
  EXPECT_TRUE(AppLoop::instance().quitRequested());
}

TEST_F(SdlBackendTest, DeviceServicesActOnTheWindowOnlyWhileItIsOpen) {
  std::vector<std::string> fullScreenEvents;
  subs_.push_back(
      stage().on(Event::FULLSCREEN, [&](Event& e) { fullScreenEvents.push_back(e.type()); }));
  Screen::requestFullScreen(true);
  // No turn runs between the request and this check, so the event has to be raised within the call
  // itself.
  EXPECT_EQ(fullScreenEvents.size(), 1u) << "the request reaches the window's stage";
  Screen::requestFullScreen(false);

  Clipboard::setText("copied in the app");
  EXPECT_EQ(Clipboard::text().value_or(""), "copied in the app");
  // SDL hands out an allocated copy, which the caller must release with SDL_free.
  char* sdlText = SDL_GetClipboardText();
  EXPECT_STREQ(sdlText, "copied in the app") << "the desktop's clipboard holds it";
  SDL_free(sdlText);

  System::setKeepAwake(true);
  // Keeping awake means that SDL's screen saver is off, so the two flags are opposites.
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
  System::setKeepAwake(false);
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);

  // With the window gone the requests reach nothing that was freed.
  subs_.clear();
  box_ = nullptr;
  backend_.reset();
  Screen::requestFullScreen(true);
  Clipboard::setText("after the window");
  // Setting and reading text must work without any window.
  EXPECT_EQ(Clipboard::text().value_or(""), "after the window");

  // A wish made before the window opens holds once it is open.
  System::setKeepAwake(true);
  // Stored in the fixture's member so that TearDown closes it. Only the wish set above can have
  // turned the screen saver off here, as nothing asks again after open().
  backend_ = std::make_unique<SdlBackend>(SdlBackendOptions{640, 480, false, "Kelvor test"});
  ASSERT_TRUE(backend_->open()) << backend_->error();
  EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
}
