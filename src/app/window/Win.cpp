/*
 * Builds a framed window from skin symbols, lays out its frame, menu, toolbar, content and scroll
 * bars, and handles moving, resizing, scrolling and closing. Sizes are kept in windowWidth_ and
 * windowHeight_, and refreshWindow() clamps them and positions the pieces from them. Presses
 * mostly set flags; the frame handler then reads the pointer and moves, resizes or scrolls. Border
 * flags become a cursor code, which a press turns into a resize direction. Closing stops the
 * listeners, then tells the owner, ends the content and destroys the window, in that order.
 */
#include "window/Win.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "Utils.h"
#include "platform/core/Runtime.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/Stage.h"
#include "platform/symbols/SymbolLibrary.h"
#include "window/CursorCode.h"
#include "window/CursorManager.h"
#include "window/HorizontalScrollSlider.h"
#include "window/ScrollBars.h"
#include "window/SkinParts.h"
#include "window/VerticalScrollSlider.h"
#include "window/XPwinBtn.h"

using namespace platform;

namespace window {

namespace {

// Win98 skin: look 1 of the borders and the title bar; xp: look 2.
constexpr int kWin98Look = 1, kXpLook = 2;
constexpr int kButtonsLook = 2;
// The menu bar's height less the overlap with what lies under it.
constexpr double kMenuOffset = 20;
// xp side borders start below the title bar's corners, which draw the frame there.
constexpr double kXpSideMaskTop = 30;

// Gives the symbol drawn for the look that s shows now. Named pieces are searched inside it, so a
// look has to be chosen before its pieces are stretched or masked. The result is null for a null s
// or a look that is no symbol, and the SkinParts helpers accept that.
Symbol* lookOf(Symbol* s) {
  return s ? dynamic_cast<Symbol*>(s->look(s->currentLook())) : nullptr;
}

}  // namespace

Win::Win(WindowOwner* owner, const std::string& type) {
  // Creation order matters: the skin needs the scroll bars, the layout needs the skin.
  scrollBars_ = make<ScrollBars>();
  scrollBars_->setWin(this);
  owner_ = owner;
  windowWidth_ = windowHeight_ = kStartSize;
  minWidth = minHeight = kMinSize;
  setVisible(false);

  SymbolLibrary& lib = SymbolLibrary::instance();
  backgroundFill_ = lib.create("WinBackgroundFill");
  contentHolder_ = make<KVClip>();
  contentHolder_->setName("contentHolder");
  inside_ = make<KVClip>();
  inside_->setName("inside");
  contentMask_ = Utils::fill("000000");
  contentMask_->setName("contentMask");
  contentHolder_->addChild(inside_);
  contentHolder_->addChild(contentMask_);
  inside_->setMask(contentMask_);
  titleBar_ = lib.create("WinTitleBar");
  winBtns_ = lib.create("WinTitleButtons");
  borderTop_ = lib.create("WinBorderTop");
  borderRight_ = lib.create("WinBorderRight");
  borderBottom_ = lib.create("WinBorderBottom");
  borderLeft_ = lib.create("WinBorderLeft");
  struct Named {
    const char* name;
    DisplayObject* o;
  };
  // This is also the stacking order, back to front: the borders come last and so lie over the
  // title bar and the content.
  for (Named n :
       {Named{"backgroundFill", backgroundFill_.get()},
        Named{"contentHolder", contentHolder_.get()}, Named{"scrollBars", scrollBars_.get()},
        Named{"titleBar", titleBar_.get()}, Named{"winBtns", winBtns_.get()},
        Named{"borderTop", borderTop_.get()}, Named{"borderRight", borderRight_.get()},
        Named{"borderBottom", borderBottom_.get()}, Named{"borderLeft", borderLeft_.get()}}) {
    if (!n.o) continue;
    n.o->setName(n.name);
    addChild(Ref<DisplayObject>(n.o));
  }
  if (winBtns_)
    if (Symbol* art = SkinParts::part(winBtns_.get(), "closeBtn"))
      closeBtn_ = XPwinBtn::replacing(*art);
  txtTitle_ = dynamic_cast<TextField*>(SkinParts::find(titleBar_.get(), "txtTitle"));

  // The skin comes first, because refreshWindow() lays out with the border width, title height and
  // looks that its table supplies.
  applySkin(type);
  refreshWindow();
  setVisible(true);
  if (closeBtn_) closeSub_ = closeBtn_->on(MouseEvent::CLICK, [this](Event&) { closeWindow(); });

  CursorManager::instance().addWindow(*this);

  if (txtTitle_) {
    txtTitle_->setAutoSize(TextFieldAutoSize::Left);
    txtTitle_->setMouseEnabled(false);
  }
  subs_.push_back(on(MouseEvent::MOUSE_DOWN, [this](Event&) { myOnMouseDown(); }));
  if (titleBar_)
    subs_.push_back(titleBar_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { clickTitle(); }));
  tickSub_ = on(Event::ENTER_FRAME, [this](Event&) { myOnEnterFrame(); });
  // The stage can be reached only once the window is on it, so the release is bound here and not
  // in the constructor's body. Listening on the stage lets a drag end even when the pointer is no
  // longer over the window. The target test passes over events meant for another object.
  subs_.push_back(on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() != this || !listening_) return;
    Stage* stage = this->stage();
    if (!stage) return;
    stageUpSub_ = stage->on(MouseEvent::MOUSE_UP, [this](Event&) { myOnMouseUp(); });
    if (scrollBars_) scrollBars_->setMouseUp();
  }));
  // Each border reacts as one piece; its strips never take the pointer themselves.
  for (Symbol* b : {borderTop_.get(), borderRight_.get(), borderBottom_.get(), borderLeft_.get()})
    if (b) b->setMouseChildren(false);
  if (auto* s = scrollBars_->verticalSlider())
    subs_.push_back(s->on(MouseEvent::MOUSE_DOWN, [this](Event&) { pressSlider(true); }));
  if (auto* s = scrollBars_->horizontalSlider())
    subs_.push_back(s->on(MouseEvent::MOUSE_DOWN, [this](Event&) { pressSlider(false); }));

  // Every window offers the close button alone.
  for (const char* name : {"minBtn", "maxUpBtn", "maxDownBtn"})
    if (DisplayObject* b = SkinParts::find(winBtns_.get(), name))
      if (b->parent()) b->parent()->removeChild(b);
}

// Asks for the runtime and the registry in forms that can give null, as may happen at shutdown,
// instead of going through CursorManager::instance().
Win::~Win() {
  // A window freed without destroy() must still leave the registry.
  if (Runtime* r = Runtime::currentOrNull())
    if (CursorManager* cm = r->find<CursorManager>()) cm->removeWindow(*this);
}

// Picks metrics, looks and resizing for a type, but does not lay anything out: a refreshWindow()
// has to follow for the new metrics to show. The type "scrollPane" puts "win98" in force with a
// title height of 2, a hidden title bar and buttons, and no resizing.
void Win::applySkin(const std::string& requested) {
  // The skins table: the type given, the skin it puts in force, its metrics and looks.
  struct Skin {
    const char* type;
    const char* windowType;
    double borderWidth, titleHeight;
    int look;
    bool title, resizeable;
  };
  static constexpr Skin kSkins[] = {
      {"win98", "win98", 2, 30, kWin98Look, true, true},
      {"xp", "xp", 4, 31, kXpLook, true, true},
      {"scrollPane", "win98", 2, 2, kWin98Look, false, false},
  };
  // Border and title metrics keep their earlier values here, and refreshWindow() has no frame
  // branch for these two names; it still places the background, the content and the scroll bars.
  if (requested == "vista" || requested == "mac") {
    // "vista" and "mac" name the skin and its resizing only.
    windowType_ = requested;
    setResizeable(requested == "vista");
    return;
  }
  const Skin* skin = &kSkins[1];  // anything else is "xp"
  for (const Skin& k : kSkins)
    if (requested == k.type) skin = &k;
  windowType_ = skin->windowType;
  borderWidth_ = skin->borderWidth;
  titleHeight_ = skin->titleHeight;
  setResizeable(skin->resizeable);
  const int look = skin->look;
  const bool title = skin->title;
  if (titleBar_) titleBar_->setVisible(title);
  if (winBtns_) winBtns_->setVisible(title);
  for (Symbol* s : {titleBar_.get(), borderTop_.get(), borderRight_.get(), borderBottom_.get(),
                    borderLeft_.get()})
    SkinParts::gotoLook(s, look);
  SkinParts::gotoLook(winBtns_.get(), kButtonsLook);
  // The side borders show only inside their masks.
  for (Symbol* side : {borderLeft_.get(), borderRight_.get()}) {
    // Searched in the look chosen just above. A side whose look has no borderMask is left as it
    // is.
    Symbol* l = lookOf(side);
    if (!l) continue;
    if (DisplayObject* m = SkinParts::find(l, "borderMask")) l->setMask(Ref<DisplayObject>(m));
  }
  if (scrollBars_) scrollBars_->setType("xp");
}

Symbol* Win::piece(const std::string& name) const {
  if (name == "backgroundFill") return backgroundFill_.get();
  if (name == "borderTop") return borderTop_.get();
  if (name == "borderRight") return borderRight_.get();
  if (name == "borderBottom") return borderBottom_.get();
  if (name == "borderLeft") return borderLeft_.get();
  if (name == "titleBar") return titleBar_.get();
  if (name == "winBtns") return winBtns_.get();
  return nullptr;
}

// ---- Size

void Win::setWindowWidth(double w) {
  windowWidth_ = w;
  refreshWindow();
}

void Win::setWindowHeight(double h) {
  windowHeight_ = h;
  refreshWindow();
}

void Win::setResizeable(bool on) {
  resizable_ = on;
  setResizeWidth(on);
  setResizeHeight(on);
}

// The handlers hold a reference to flag, so flag must live as long as the subscriptions. The
// callers meet this by passing members for both flag and into.
void Win::bindBorder(Symbol* border, bool& flag, std::vector<Subscription>& into) {
  if (!border) return;
  into.push_back(border->on(MouseEvent::ROLL_OVER, [&flag](Event&) { flag = true; }));
  into.push_back(border->on(MouseEvent::ROLL_OUT, [&flag](Event&) { flag = false; }));
}

// The two side borders drive width resizing: the flags they set are what the frame handler turns
// into a cursor code. Switching it off drops the handlers and also clears the flags, since no
// roll-out would arrive any more to do that. The equality test keeps a repeated call from binding
// the borders twice.
void Win::setResizeWidth(bool on) {
  if (on == resizeWidth_) return;
  resizeWidth_ = on;
  widthBorderSubs_.clear();
  overLeft_ = overRight_ = false;
  if (!on || !listening_) return;
  bindBorder(borderLeft_.get(), overLeft_, widthBorderSubs_);
  bindBorder(borderRight_.get(), overRight_, widthBorderSubs_);
}

// Works like setResizeWidth(), on the top and bottom borders. A corner code needs both directions
// switched on.
void Win::setResizeHeight(bool on) {
  if (on == resizeHeight_) return;
  resizeHeight_ = on;
  heightBorderSubs_.clear();
  overTop_ = overBottom_ = false;
  if (!on || !listening_) return;
  bindBorder(borderTop_.get(), overTop_, heightBorderSubs_);
  bindBorder(borderBottom_.get(), overBottom_, heightBorderSubs_);
}

// ---- Layout

void Win::refreshWindow() {
  // The raised value is written back, so a request below the minimum is replaced and not
  // remembered.
  if (windowWidth_ < minWidth) windowWidth_ = minWidth;
  if (windowHeight_ < minHeight) windowHeight_ = minHeight;
  const double W = windowWidth_, H = windowHeight_;
  const double bw = borderWidth_, th = titleHeight_;

  if (borderBottom_) borderBottom_->setY(H);
  if (borderRight_) borderRight_->setX(W);
  // With a border of 4 and a title height of 31, a 400 by 300 window gives the menu a mask of 392
  // by 265.
  if (menuMask_) {
    menuMask_->setWidth(W - 2 * bw);
    menuMask_->setHeight(H - bw - th);
  }
  if (toolbarMask_ && toolbar_) {
    toolbarMask_->setWidth(W - 2 * bw);
    toolbarMask_->setHeight(toolbar_->height());
  }

  if (windowType_ == "win98") {
    for (auto [border, length] :
         {std::pair{borderTop_.get(), W}, std::pair{borderBottom_.get(), W},
          std::pair{borderLeft_.get(), H}, std::pair{borderRight_.get(), H}}) {
      Symbol* l = lookOf(border);
      const bool horizontal = border == borderTop_.get() || border == borderBottom_.get();
      auto stretch = horizontal ? SkinParts::stretchWidth : SkinParts::stretchHeight;
      stretch(SkinParts::find(l, "outside"), length);
      // In a 400 wide window the top's outside strip is 400 long and its inside strip 398.
      stretch(SkinParts::find(l, "inside"), length - 2);
      if (!horizontal)
        if (DisplayObject* m = SkinParts::find(l, "borderMask")) {
          m->setY(0);
          SkinParts::stretchHeight(m, H);
        }
    }
    if (titleBar_) {
      titleBar_->setPosition(bw, bw);
      Symbol* fill = SkinParts::part(lookOf(titleBar_.get()), "backgroundFill");
      SkinParts::gotoLook(fill, isActive_);
      SkinParts::stretchWidth(fill, W - 4);
    }
    if (winBtns_) winBtns_->setPosition(W - 6, 6);
  } else if (windowType_ == "xp") {
    for (auto [border, length] :
         {std::pair{borderTop_.get(), W}, std::pair{borderBottom_.get(), W},
          std::pair{borderLeft_.get(), H}, std::pair{borderRight_.get(), H}}) {
      Symbol* l = lookOf(border);
      const bool horizontal = border == borderTop_.get() || border == borderBottom_.get();
      auto stretch = horizontal ? SkinParts::stretchWidth : SkinParts::stretchHeight;
      // Four strips, each 2 shorter than the one before: at a width of 400 the top's b0 to b3 are
      // 400, 398, 396 and 394 long. The sides carry a second set, ba0 to ba3, stretched to the
      // same lengths as their b strips.
      for (int i = 0; i < 4; ++i) {
        stretch(SkinParts::find(l, "b" + std::to_string(i)), length - 2 * i);
        if (!horizontal) stretch(SkinParts::find(l, "ba" + std::to_string(i)), length - 2 * i);
      }
      if (!horizontal)
        if (DisplayObject* m = SkinParts::find(l, "borderMask")) {
          m->setY(kXpSideMaskTop);
          SkinParts::stretchHeight(m, H - kXpSideMaskTop);
        }
    }
    if (titleBar_) {
      titleBar_->setX(0);
      Symbol* l = lookOf(titleBar_.get());
      Symbol* left = SkinParts::part(l, "leftCorner");
      Symbol* centre = SkinParts::part(l, "center");
      Symbol* right = SkinParts::part(l, "rightCorner");
      if (left) left->setX(0);
      SkinParts::stretchWidth(centre, W - 12);
      if (right) right->setX(W);
      for (Symbol* p : {left, centre, right}) SkinParts::gotoLook(p, isActive_);
    }
    if (winBtns_) winBtns_->setPosition(W - 6, 6);
  }

  if (backgroundFill_) {
    backgroundFill_->setPosition(bw, bw);
    backgroundFill_->setWidth(W - 2 * bw);
    backgroundFill_->setHeight(H - 2 * bw);
  }

  // m and t are the heights that the menu and the toolbar take from the content, 0 for an empty
  // slot. With a title height of 31, a menu and a toolbar 28 high, m is 20 and t is 26; the
  // toolbar then sits at 53 and the content starts at 77.
  const double m = menu_ ? kMenuOffset : 0;
  if (menu_) menu_->setY(th);
  const double t = toolbar_ ? toolbar_->height() - 2 : 0;
  if (toolbar_) toolbar_->setY(th + m + 2);

  contentHolder_->setPosition(bw, th + m + t);
  if (scrollBars_) {
    scrollBars_->setPosition(bw, th + m + t);
    // The same numbers in a 300 high window with a border of 4 leave winH at 300 - 4 - 31 - 20 -
    // 26 = 219. Both sizes are written before the two calls, so the bars update against the new
    // area.
    scrollBars_->winW = W - 2 * bw;
    scrollBars_->winH = H - bw - th - m - t;
    scrollBars_->computePercentage();
    scrollBars_->refreshScrollBars();
  }
}

// ---- Activation and title

void Win::setActive(bool on) {
  // The state is stored as a look number, 1 active and 2 inactive, so refreshWindow() can hand it
  // straight to gotoLook() when it restores the title's look.
  isActive_ = on ? 1 : 2;
  if (windowType_ == "win98") {
    SkinParts::gotoLook(SkinParts::find(lookOf(titleBar_.get()), "backgroundFill"), isActive_);
  } else if (windowType_ == "xp") {
    Symbol* l = lookOf(titleBar_.get());
    for (const char* name : {"center", "leftCorner", "rightCorner"})
      SkinParts::gotoLook(SkinParts::find(l, name), isActive_);
    // The top border's strips lie over the title and suit both states.
    for (Symbol* border : {borderLeft_.get(), borderRight_.get(), borderBottom_.get()}) {
      Symbol* bl = lookOf(border);
      for (int i = 0; i < 4; ++i)
        SkinParts::gotoLook(SkinParts::find(bl, "b" + std::to_string(i)), isActive_);
    }
  }
  // A pale inactive title bar takes dark text.
  if (txtTitle_ && windowType_ == "xp") txtTitle_->setTextColor(on ? 0xffffff : 0x3c4652);
  if (closeBtn_) closeBtn_->setActive(on);
}

void Win::setTitle(const std::string& text) {
  if (txtTitle_) txtTitle_->setText(text);
}

std::string Win::title() const {
  return txtTitle_ ? txtTitle_->text() : std::string();
}

// ---- Content

Container* Win::inside() const {
  return inside_.get();
}

DisplayObject* Win::contentMask() const {
  return contentMask_.get();
}

// The content's size is read once, here. Content that changes size later has to be reported
// through setContentW() and setContentH() for the scroll bars to follow.
void Win::contentInside(Ref<DisplayObject> content) {
  if (!content || !inside_) return;
  content->setPosition(0, 0);
  inside_->addChild(content);
  content_ = content;
  if (scrollBars_) {
    scrollBars_->contentW = content->width();
    scrollBars_->contentH = content->height();
    scrollBars_->refreshScrollBars();
  }
}

void Win::setContentW(double w) {
  if (!scrollBars_) return;
  scrollBars_->contentW = w;
  scrollBars_->refreshScrollBars();
}

void Win::setContentH(double h) {
  if (!scrollBars_) return;
  scrollBars_->contentH = h;
  scrollBars_->refreshScrollBars();
}

void Win::sizeWindowToContent() {
  if (!content_) return;
  sizeWindowToContent2(content_->width(), content_->height());
}

// Adds the borders and the title: in the "xp" skin, 200 by 100 becomes 208 by 135, which
// refreshWindow() may still raise to the minimum.
void Win::sizeWindowToContent2(double w, double h) {
  windowWidth_ = w + 2 * borderWidth_;
  windowHeight_ = h + borderWidth_ + titleHeight_;
  refreshWindow();
}

// f is a share of the scroll range, 0 at the start and 1 at the end, the same scale that
// dragSlider() writes. Values outside it are clamped.
void Win::horizontalScrollTo(double f) {
  if (!scrollBars_) return;
  scrollBars_->hScrollingPercentage = std::clamp(f, 0.0, 1.0);
  scrollBars_->refreshScrollBars();
}

void Win::verticalScrollTo(double f) {
  if (!scrollBars_) return;
  scrollBars_->vScrollingPercentage = std::clamp(f, 0.0, 1.0);
  scrollBars_->refreshScrollBars();
}

double Win::contentX() const {
  return inside_ ? inside_->x() : 0;
}

double Win::contentY() const {
  return inside_ ? inside_->y() : 0;
}

void Win::setBackgroundColor(const std::string& hex) {
  if (backgroundFill_) mcColor(*backgroundFill_, hex);
}

void Win::mcColor(DisplayObject& piece, const std::string& hex) {
  Utils::mcColor(piece, hex);
}

// ---- Menu and toolbar slots

void Win::placeInSlot(Ref<DisplayObject>& slot, Ref<KVClip>& mask, Ref<DisplayObject> object) {
  // slot and mask refer to the window's own menu or toolbar members, so refreshWindow() sees what
  // is written here. The old occupant loses its place and its mask before the new one goes in. The
  // parent test covers an object that was moved elsewhere meanwhile.
  if (slot) {
    if (slot->parent() == this) removeChild(slot.get());
    slot->setMask(nullptr);
  }
  if (mask && mask->parent()) mask->parent()->removeChild(mask.get());
  slot = object;
  mask = nullptr;
  if (!object) {
    // Gives the content the room that the removed object took up.
    refreshWindow();
    return;
  }
  mask = Utils::fill("000000");
  // A starting size only: refreshWindow() at the end gives either mask its real one, which it can
  // do because slot and mask are already set.
  mask->setWidth(10);
  mask->setHeight(10);
  const double x = contentHolder_->x(), y = contentHolder_->y();
  object->setPosition(x, y);
  mask->setPosition(x, y);
  // Directly above the content holder; the mask keeps open panels inside the window.
  int at = getChildIndex(contentHolder_.get()) + 1;
  // With the content holder at index 1, the mask goes to 2 and the object to 3, and what lay above
  // the holder moves up by two.
  addChildAt(mask, at);
  addChildAt(object, at + 1);
  object->setMask(mask);
  refreshWindow();
}

void Win::setDropDownMenu(Ref<DisplayObject> menu) {
  placeInSlot(menu_, menuMask_, std::move(menu));
}

void Win::setToolbar(Ref<DisplayObject> toolbar) {
  placeInSlot(toolbar_, toolbarMask_, std::move(toolbar));
}

// ---- Pointer

void Win::myOnMouseDown() {
  // makeActive() runs the owner's code, which may destroy this window. The reference keeps the
  // members readable for the disposed() test that follows.
  Ref<Win> self(this);
  if (owner_) owner_->makeActive(winName_, std::nullopt);
  if (disposed()) return;
  if (resizingWin_) {
    // A press without a release in between (the release went astray) ends the resize.
    endResize();
  } else if (cursor_ > kNone) {
    resizingWin_ = true;
    // The direction is fixed at the press. The frame handler goes on updating cursor_ during the
    // resize, but the resize itself follows this copy.
    resizingCursor_ = cursor_;
    // The arrow stays while the pointer leaves the border during the resize.
    CursorManager::instance().setResizing(true, resizingCursor_);
  }
}

void Win::clickTitle() {
  // A press on the title during a drag means that no release was heard, so it drops the window
  // instead of grabbing it anew.
  if (dragging_) {
    dragging_ = false;
    return;
  }
  dragging_ = true;
  // Taken in the window's own coordinates, while the frame handler subtracts it from the pointer
  // in the parent's. In an unscaled window grabbed at (50, 10), a parent pointer at (300, 200)
  // puts the window at (250, 190).
  grabX_ = mouseX();
  grabY_ = mouseY();
}

void Win::endResize() {
  resizingWin_ = false;
  CursorManager::instance().setResizing(false, resizingCursor_);
}

// Ends whichever of moving, resizing and slider dragging is going on, since a release on the stage
// does not tell which one it belongs to.
void Win::myOnMouseUp() {
  dragging_ = false;
  if (resizingWin_) endResize();
  vSliderDrag_ = hSliderDrag_ = false;
  if (scrollBars_) {
    if (auto* s = scrollBars_->verticalSlider()) s->drag = false;
    if (auto* s = scrollBars_->horizontalSlider()) s->drag = false;
  }
}

void Win::pressSlider(bool vertical) {
  if (!scrollBars_) return;
  ScrollSlider* slider = vertical ? static_cast<ScrollSlider*>(scrollBars_->verticalSlider())
                                  : static_cast<ScrollSlider*>(scrollBars_->horizontalSlider());
  bool& dragging = vertical ? vSliderDrag_ : hSliderDrag_;
  // As with the title, a press during a drag ends it, for the case that the release was not heard.
  if (dragging) {
    dragging = false;
    slider->drag = false;
    return;
  }
  // The grab point is kept in the slider's own coordinates, so dragSlider() can subtract it and
  // keep the pressed spot under the pointer.
  dragging = true;
  (vertical ? vGrab_ : hGrab_) = vertical ? slider->mouseY() : slider->mouseX();
  slider->drag = true;
}

// Turns the pointer into a share of the slider's travel and leaves the placing to
// refreshScrollBars(); the slider is not moved here.
void Win::dragSlider(bool vertical) {
  ScrollSlider* slider = vertical ? static_cast<ScrollSlider*>(scrollBars_->verticalSlider())
                                  : static_cast<ScrollSlider*>(scrollBars_->horizontalSlider());
  if (!slider || !slider->parent()) return;
  const double start = vertical ? scrollBars_->vBtnH : scrollBars_->hBtnW;
  const double track =
      vertical ? scrollBars_->verticalTrackLength() : scrollBars_->horizontalTrackLength();
  const double length = slider->size();
  const double pointer =
      vertical ? slider->parent()->mouseY() - vGrab_ : slider->parent()->mouseX() - hGrab_;
  // With a start of 16, a track of 200 and a slider of 50, the position stays between 16 and 166,
  // and 91 gives (91 - 16) / 150 = 0.5. For a slider longer than the track the outer max wins and
  // the share is 0; std::clamp would not allow such crossed limits.
  const double pos = std::max(start, std::min(pointer, start + track - length));
  const double travel = track - length;
  const double f = travel > 0 ? (pos - start) / travel : 0;
  if (vertical) {
    scrollBars_->vScrollingPercentage = f;
  } else {
    scrollBars_->hScrollingPercentage = f;
  }
  scrollBars_->refreshScrollBars();
}

// Carries out what the press handlers asked for. The resize comes before the border test, so the
// test already works with the new size.
void Win::myOnEnterFrame() {
  if (!parent()) return;
  Ref<Win> self(this);
  if (dragging_) {
    double x = parent()->mouseX() - grabX_;
    double y = parent()->mouseY() - grabY_;
    // Only the top edge holds: a title dragged above it could not be grabbed again.
    if (y < 0) y = 0;
    setPosition(x, y);
  }
  if (resizingWin_) {
    // Read once, before anything changes: setX() and setY() below move the window and with it the
    // pointer's local position.
    const double mx = mouseX(), my = mouseY();
    const int c = resizingCursor_;
    // A corner code sets two of these four, so both axes change in one frame.
    const bool right = c == kTopRight || c == kRight || c == kBottomRight;
    const bool left = c == kBottomLeft || c == kLeft || c == kTopLeft;
    const bool bottom = c == kBottomRight || c == kBottom || c == kBottomLeft;
    const bool top = c == kTop || c == kTopRight || c == kTopLeft;
    // Local x counts from the left edge, so the pointer's x is itself the new width.
    if (right) windowWidth_ = std::max(mx, minWidth);
    if (left) {
      // The right edge must stay put while the left one moves. A window 400 wide at x 100 with the
      // pointer at 30 becomes 370 wide at x 130, and its right edge stays at 500. At the minimum
      // width, x shifts only by the width really given up.
      const double w = std::max(windowWidth_ - mx, minWidth);
      setX(x() + windowWidth_ - w);
      windowWidth_ = w;
    }
    if (bottom) windowHeight_ = std::max(my, minHeight);
    if (top) {
      // The same for the top: the bottom edge stays where it was.
      const double h = std::max(windowHeight_ - my, minHeight);
      setY(y() + windowHeight_ - h);
      windowHeight_ = h;
    }
    refreshWindow();
  }
  if (!dragging_) {
    const double mx = mouseX(), my = mouseY();
    const double W = windowWidth_, H = windowHeight_, tol = borderTolerance;
    // A border becomes a corner near its ends, if the other axis may resize too. With a tolerance
    // of 10 and a width of 400, the top gives a corner below 10 and above 390. When several flags
    // are set, the last matching block decides.
    int code = kNone;
    if (overTop_) {
      code = kTop;
      if (mx < tol && resizeWidth_) code = kTopLeft;
      if (mx > W - tol && resizeWidth_) code = kTopRight;
    }
    if (overRight_) {
      code = kRight;
      if (my < tol && resizeHeight_) code = kTopRight;
      if (my > H - tol && resizeHeight_) code = kBottomRight;
    }
    if (overBottom_) {
      code = kBottom;
      if (mx < tol && resizeWidth_) code = kBottomLeft;
      if (mx > W - tol && resizeWidth_) code = kBottomRight;
    }
    if (overLeft_) {
      code = kLeft;
      if (my < tol && resizeHeight_) code = kTopLeft;
      if (my > H - tol && resizeHeight_) code = kBottomLeft;
    }
    cursor_ = code;
    // kNone is reported as well, so that leaving a border clears this window's earlier code.
    CursorManager::instance().setCode(*this, code);
  }
  // pressSlider() sets these flags only while scrollBars_ exists, and destroy() stops this handler
  // before it drops the bars, so dragSlider() uses scrollBars_ without a test.
  if (vSliderDrag_) dragSlider(true);
  if (hSliderDrag_) dragSlider(false);
}

// ---- End

void Win::stopListening() {
  if (!listening_) return;
  // Cleared as well as the subscriptions, because the resize setters and the stage handler check
  // it before they bind anything new.
  listening_ = false;
  subs_.clear();
  closeSub_.reset();
  tickSub_.reset();
  stageUpSub_.reset();
  widthBorderSubs_.clear();
  heightBorderSubs_.clear();
}

void Win::closeWindow() {
  // The owner's call may release the window, so a reference is held throughout. If the owner
  // destroys it there, the later steps have nothing left to do: content_ is empty and destroy()
  // returns at once.
  Ref<Win> self(this);
  if (disposed()) return;
  stopListening();
  if (owner_) owner_->closeWindow(*this);
  stopContent();
  destroy();
}

void Win::stopContent() {
  auto* c = dynamic_cast<WinContent*>(content_.get());
  if (!c) return;
  try {
    c->end();
  } catch (const std::exception&) {
    // Closing goes on whatever the content's stop did.
  } catch (...) {
  }
}

void Win::destroy() {
  if (disposed()) return;
  Ref<Win> self(this);
  stopListening();
  if (parent()) parent()->removeChild(this);
  // Otherwise the cursor manager would stay in the resizing state that this window put it in.
  if (resizingWin_) endResize();
  menu_ = toolbar_ = nullptr;
  menuMask_ = toolbarMask_ = nullptr;
  application_ = nullptr;
  if (inside_) inside_->removeChildren();
  // The local reference keeps the content alive through destroyContent(), after it has already
  // left the display list.
  Ref<DisplayObject> content = std::move(content_);
  if (auto* c = dynamic_cast<WinContent*>(content.get()); c && c->hasDestroy()) c->destroyContent();
  content = nullptr;
  if (scrollBars_) {
    scrollBars_->destroy();
    scrollBars_ = nullptr;
  }
  if (CursorManager::instance().isRegistered(*this)) CursorManager::instance().removeWindow(*this);
  closeBtn_ = nullptr;
  txtTitle_ = nullptr;
  removeChildren();
  KVClip::destroy();
}

}  // namespace window
