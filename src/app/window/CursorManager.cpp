#include "window/CursorManager.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/symbols/Symbol.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/CursorCode.h"

using namespace platform;

namespace window {
namespace {

// An arrow picture: drawn around its origin (the hotspot), never a pointer target. A
// missing file still gives an (empty) object, so the cursor logic runs the same.
Ref<DisplayObject> makeArrow(const char* symbolName) {
  Ref<Container> arrow = SymbolLibrary::instance().create(symbolName);
  if (!arrow) {
    arrow = make<Symbol>(symbolName);
  }
  arrow->setName(symbolName);
  arrow->setVisible(false);
  arrow->setMouseEnabled(false);
  arrow->setMouseChildren(false);
  return arrow;
}

}  // namespace

CursorManager& CursorManager::instance() {
  return Runtime::current().get<CursorManager>();
}

CursorManager::~CursorManager() {
  destroy();
}

void CursorManager::init(Container& holder) {
  destroy();
  holder_ = WeakRef<Container>(&holder);
  va_ = makeArrow("VerticalArrow");
  ha_ = makeArrow("HorizontalArrow");
  sa_ = makeArrow("SlashArrow");
  bsa_ = makeArrow("BackslashArrow");
  for (auto* a : {&va_, &ha_, &sa_, &bsa_}) holder.addChild(*a);
  tick_ = holder.on(Event::ENTER_FRAME, [this](Event&) { cursorOnEnterFrame(); });
}

void CursorManager::destroy() {
  tick_.reset();
  for (auto* a : {&va_, &ha_, &sa_, &bsa_}) {
    if (*a && (*a)->parent()) (*a)->parent()->removeChild(a->get());
    *a = nullptr;
  }
  windows_.clear();
  holder_.reset();
  resizing_ = false;
  resizingCursor_ = 0;
  // An arrow may have been showing: the person gets the system pointer back.
  showSystemPointer(true);
  shownCode_ = kNone;
}

CursorManager::Entry* CursorManager::find(const Win& win) {
  auto it =
      std::find_if(windows_.begin(), windows_.end(), [&](const Entry& e) { return e.win == &win; });
  return it == windows_.end() ? nullptr : &*it;
}

const CursorManager::Entry* CursorManager::find(const Win& win) const {
  return const_cast<CursorManager*>(this)->find(win);
}

void CursorManager::addWindow(Win& win) {
  if (Entry* e = find(win)) {
    e->code = kNone;
    return;
  }
  windows_.push_back({&win, kNone});
}

void CursorManager::removeWindow(Win& win) {
  std::erase_if(windows_, [&](const Entry& e) { return e.win == &win; });
}

void CursorManager::setCode(Win& win, int code) {
  if (Entry* e = find(win)) e->code = code;
}

int CursorManager::codeOf(const Win& win) const {
  const Entry* e = find(win);
  return e ? e->code : kNone;
}

bool CursorManager::isRegistered(const Win& win) const {
  return find(win) != nullptr;
}

void CursorManager::setResizing(bool on, int code) {
  resizing_ = on;
  resizingCursor_ = on ? code : kNone;
}

void CursorManager::cursorOnEnterFrame() {
  Container* holder = holder_.get();
  if (!holder || !va_) return;
  x1_ = holder->mouseX();
  y1_ = holder->mouseY();
  for (auto* a : {&va_, &ha_, &sa_, &bsa_}) (*a)->setPosition(x1_, y1_);

  // Later windows lie higher in the stack, so the last one that reports a zone wins; a
  // running resize keeps its arrow wherever the pointer has gone.
  int code = kNone;
  for (const Entry& e : windows_)
    if (e.code > kNone) code = e.code;
  if (resizing_) code = resizingCursor_;
  if (code < kTop || code > kTopLeft) code = kNone;

  va_->setVisible(code == kTop || code == kBottom);
  ha_->setVisible(code == kRight || code == kLeft);
  sa_->setVisible(code == kTopRight || code == kBottomLeft);
  bsa_->setVisible(code == kBottomRight || code == kTopLeft);
  shownCode_ = code;
  showSystemPointer(code == kNone);
}

void CursorManager::showSystemPointer(bool show) {
  Container* holder = holder_.get();
  Stage* s = holder ? holder->stage() : nullptr;
  if (!s) s = Stage::current();
  // Only on a change: the backend's pointer call is not free and this runs every frame.
  if (s && s->pointerShown() != show) s->showPointer(show);
}

}  // namespace window
