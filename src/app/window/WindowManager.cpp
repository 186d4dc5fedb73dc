/*
 * Keeps the windows twice: in windows_ by name and creation order, and as children whose index is
 * the stacking order. newWindow() adds to both, makeActive() changes the child order, and
 * closeWindow() removes from both. A frame tick stores the window under the pointer in topWindow_.
 * Loops that call into windows work on a copy of the list, because such calls can change it.
 */
#include "window/WindowManager.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "window/CursorManager.h"

using namespace platform;

namespace window {
namespace {

// The skin new windows get, shared by every stack of the program.
struct WinTypeSetting {
  std::string value = "xp";
};

}  // namespace

std::string WindowManager::winType() {
  return Runtime::current().get<WinTypeSetting>().value;
}

void WindowManager::setWinType(const std::string& type) {
  Runtime::current().get<WinTypeSetting>().value = type;
}

// The cascade is computed once, so a later change of positionSpacing does not move it. With
// spacing 25, slot 7 is run 1, step 2, at 75, 50.
WindowManager::WindowManager() {
  setName("windowManager");
  // Three diagonal runs of five, each run starting one step further right.
  for (int r = 0; r < kPositions / kRunLength; ++r)
    for (int i = 0; i < kRunLength; ++i)
      positions_[r * kRunLength + i] = {positionSpacing * (i + r), positionSpacing * i};
  addedSub_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() == this) startTick();
  });
  if (stage()) startTick();
}

WindowManager::~WindowManager() = default;

// Refuses a second tick while one runs, and any tick after removeListeners(), which clears
// listening_ for good.
void WindowManager::startTick() {
  if (disposed() || !listening_ || tick_.active()) return;
  tick_ = on(Event::ENTER_FRAME, [this](Event&) { doEnterFrame(); });
}

void WindowManager::doEnterFrame() {
  topWindow_ = WeakRef<Win>(isTop());
}

// position_ starts at -1, so the first window takes slot 0 and the sixteenth takes it again. The
// count never goes down, so a closed window's name is not handed out again.
Ref<Win> WindowManager::newWindow() {
  ++windowCount_;
  position_ = (position_ + 1) % kPositions;
  auto win = make<Win>(this, winType());
  const std::string name = kNamePrefix + std::to_string(windowCount_);
  win->setWinName(name);
  win->setPosition(positions_[position_].x, positions_[position_].y);
  addChild(win);
  windows_.emplace_back(name, win);
  // Already on top and showing active: only the others change.
  makeActive(name, name);
  return win;
}

void WindowManager::makeActive(const std::string& name, const std::optional<std::string>& leave) {
  if (isActive_ == name) return;
  Ref<WindowManager> self(this);
  // A copy: showing a window active or inactive may run code of its own.
  auto entries = windows_;
  for (auto& [n, win] : entries) {
    if (n == name) {
      // The copied list may still hold a window that has left the stack during this loop, and only
      // a child can be reordered.
      if (leave != name && win->parent() == this) setChildIndex(win.get(), numChildren() - 1);
      win->setActive(true);
      isActive_ = name;
    } else {
      win->setActive(false);
    }
  }
}

Win* WindowManager::activeWindow() const {
  for (const auto& [n, win] : windows_)
    if (win->isActive() == 1) return win.get();
  return nullptr;
}

// Searches by child index, not list order, and tests the pointer in each window's own coordinates.
// The right and bottom edges are exclusive: a 200 wide window covers x from 0 up to but not
// including 200.
Win* WindowManager::isTop(const std::optional<std::string>& name) const {
  Stage* s = stage();
  if (!s) s = Stage::current();
  if (!s) return nullptr;
  const Point p{s->stageMouseX(), s->stageMouseY()};
  // The window's own rectangle: content scrolled or hanging beyond its borders is clipped
  // and does not count.
  Win* top = nullptr;
  int topIndex = -1;
  for (const auto& [n, win] : windows_) {
    const int index = getChildIndex(win.get());
    if (index < 0 || index < topIndex) continue;
    const Point lp = win->globalToLocal(p);
    if (lp.x >= 0 && lp.y >= 0 && lp.x < win->windowWidth() && lp.y < win->windowHeight()) {
      top = win.get();
      topIndex = index;
    }
  }
  if (!top) return nullptr;
  // The name is checked after the search, so a named window covered by another at the pointer
  // gives null.
  if (name && top->winName() != *name) return nullptr;
  return top;
}

ApplicationWindows* WindowManager::applicationIn(const Win& win) {
  // An application shown in a window is also the window's content.
  return dynamic_cast<ApplicationWindows*>(win.content());
}

// The inner stack is closed first, while the content that leads to it is still in place. The extra
// reference keeps the window alive once the list and the child layer let go of it. No other window
// is made active here.
void WindowManager::closeWindow(Win& win) {
  Ref<WindowManager> self(this);
  Ref<Win> keep(&win);
  CursorManager::instance().removeWindow(win);
  const bool onStack = std::any_of(windows_.begin(), windows_.end(),
                                   [&](const auto& e) { return e.first == win.winName(); });
  if (ApplicationWindows* app = applicationIn(win))
    if (WindowManager* inner = app->windowManager()) inner->closeAllWindows();
  win.stopContent();
  if (win.parent() == this) removeChild(&win);
  if (onStack) std::erase_if(windows_, [&](const auto& e) { return e.second.get() == &win; });
  if (topWindow_.get() == &win) topWindow_.reset();
}

// Works depth first: stacks inside a window's application stop before that window's own content
// does.
void WindowManager::closeAllWindows() {
  Ref<WindowManager> self(this);
  auto entries = windows_;
  for (auto& [n, win] : entries) {
    if (ApplicationWindows* app = applicationIn(*win))
      if (WindowManager* inner = app->windowManager()) {
        inner->closeAllWindows();
        inner->removeListeners();
      }
    win->stopContent();
  }
  removeListeners();
}

void WindowManager::removeListeners() {
  listening_ = false;
  tick_.reset();
  addedSub_.reset();
}

// The list is emptied before the windows are destroyed, so a call back into this stack finds none
// of them. The cursor manager goes last because each window must first be removed from it.
void WindowManager::destroy() {
  if (disposed()) return;
  Ref<WindowManager> self(this);
  removeListeners();
  auto entries = std::move(windows_);
  windows_.clear();
  for (auto& [n, win] : entries) {
    CursorManager::instance().removeWindow(*win);
    win->destroy();
  }
  topWindow_.reset();
  CursorManager::instance().destroy();
  KVClip::destroy();
}

}  // namespace window
