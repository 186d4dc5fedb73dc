#include "objects/Tracer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Utils.h"
#include "objects/KVTextField.h"
#include "platform/controls/ScrollPane.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Rect.h"
#include "platform/display/Stage.h"

using namespace platform;

namespace {

constexpr std::uint32_t kBarColor = 0x0099ff;
constexpr std::uint32_t kBodyColor = 0xffffff;
constexpr std::uint32_t kCloseColor = 0xcccccc;
constexpr std::uint32_t kCrossColor = 0xff0000;
constexpr std::uint32_t kGlyphColor = 0x000000;
// Behind the pause bars while paused, so that a paused console can be told at a glance.
constexpr std::uint32_t kPausedColor = 0x66c2ff;
constexpr double kTitleWidth = 200;
constexpr double kTitleSize = 12;
constexpr double kLogSize = 20;
constexpr double kButtons = 4;  // close, pause, minimize, clear
// Characters per piece of the shown log: a new line lays out no more than this.
constexpr std::size_t kPieceChars = 200;

// The runtime's one console.
struct TheConsole {
  Ref<Tracer> console;
};

// Characters of a UTF-8 text.
std::size_t charCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xc0) != 0x80;
  return n;
}

// Byte length of the first n characters of a UTF-8 text (all of it when it is shorter).
std::size_t bytesOfChars(const std::string& s, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) continue;
    if (chars == n) return i;
    ++chars;
  }
  return s.size();
}

// A square the pointer can press, with nothing drawn on it unless a colour is given.
Ref<Container> makeButton(double alpha = 0, std::uint32_t colour = 0) {
  auto b = make<Container>();
  b->setMouseChildren(false);
  b->setButtonMode(true);
  b->graphics().beginFill(colour, alpha);
  b->graphics().drawRect(0, 0, Tracer::kButtonSize, Tracer::kButtonSize);
  b->graphics().endFill();
  return b;
}

}  // namespace

Tracer::Tracer() {
  setName("Tracer");
  setVisible(false);
  scale_ = Utils::scaleMultiplier;
  setX(kStartX);
  setY(kStartY);
  build();
}

Tracer::~Tracer() = default;

Tracer& Tracer::instance() {
  if (TheConsole* slot = Runtime::current().find<TheConsole>(); slot && slot->console)
    return *slot->console;
  auto t = Ref<Tracer>::adopt(new Tracer());
  // Taken into the runtime after it is built, so that the services it was built with
  // outlive the runtime's hold on it.
  auto& h = Runtime::current().get<TheConsole>().console;
  h = t;
  // The hub is the stage's child named "root".
  if (Stage* s = Stage::current())
    if (auto* root = dynamic_cast<Container*>(s->getChildByName("root")))
      root->addChild(Ref<DisplayObject>(t.get()));
  return *h;
}


void Tracer::destroyInstance() {
  TheConsole* slot = Runtime::current().find<TheConsole>();
  if (!slot || !slot->console) return;
  Ref<Tracer> t = std::move(slot->console);
  slot->console = nullptr;
  t->endGestures();
  t->subs_.clear();
  t->stageResize_.reset();
  if (t->parent()) t->parent()->removeChild(t.get());
}

void Tracer::build() {
  holder_ = make<Container>();
  holder_->setName("holder");
  holder_->setScale(scale_);
  addChild(holder_);

  titleBar_ = make<Container>();
  titleBar_->setName("titleBar");
  holder_->addChild(titleBar_);

  auto title = make<KVTextField>(kTitleSize, "ffffff");
  title->setText("Debugging");
  title->setAutoSize(TextFieldAutoSize::None);
  title->setMouseEnabled(false);
  title_ = title;
  holder_->addChild(title_);

  background_ = make<Container>();
  background_->setName("background");
  background_->setY(kBarHeight);
  holder_->addChild(background_);

  lines_ = make<Container>();
  lines_->setName("lines");
  pane_ = make<ScrollPane>();
  pane_->setName("scrollPane");
  pane_->setY(kBarHeight);
  // Both bars always: the corner between them is where the resize handle sits.
  pane_->setVerticalScrollPolicy(ScrollPolicy::On);
  pane_->setHorizontalScrollPolicy(ScrollPolicy::On);
  pane_->setSource(lines_);
  holder_->addChild(pane_);

  btnClear_ = makeButton();
  btnClear_->setName("clear");
  {
    Graphics& g = btnClear_->graphics();
    const double c = kButtonSize / 2, r = 6;
    g.lineStyle(3, kGlyphColor);
    g.drawCircle(c, c, r);
    g.lineStyle(2, kGlyphColor);
    for (double deg : {0.0, 60.0, 120.0}) {
      const double a = deg * std::numbers::pi / 180;
      g.moveTo(c - r * std::cos(a), c - r * std::sin(a));
      g.lineTo(c + r * std::cos(a), c + r * std::sin(a));
    }
  }
  holder_->addChild(btnClear_);

  btnMinimize_ = makeButton();
  btnMinimize_->setName("minimize");
  {
    Graphics& g = btnMinimize_->graphics();
    g.beginFill(kGlyphColor);
    g.drawRect(kButtonSize / 2 - 4, kButtonSize / 2 - 1.5, 8, 3);
    g.endFill();
  }
  holder_->addChild(btnMinimize_);

  btnPause_ = make<Container>();
  btnPause_->setName("pause");
  btnPause_->setMouseChildren(false);
  btnPause_->setButtonMode(true);
  drawPauseButton();
  holder_->addChild(btnPause_);

  btnClose_ = makeButton(1, kCloseColor);
  btnClose_->setName("close");
  {
    Graphics& g = btnClose_->graphics();
    const double c = kButtonSize / 2, d = 6 / std::numbers::sqrt2;  // half of 12, at 45°
    g.lineStyle(3, kCrossColor);
    g.moveTo(c - d, c - d);
    g.lineTo(c + d, c + d);
    g.moveTo(c + d, c - d);
    g.lineTo(c - d, c + d);
  }
  holder_->addChild(btnClose_);

  resizeHandle_ = makeButton();
  resizeHandle_->setName("resizeHandle");
  {
    Graphics& g = resizeHandle_->graphics();
    // Three strokes 8 long at 45°, 4 apart, drawn toward the corner they pull.
    const double c = kButtonSize / 2 + 1.5, half = 4 / std::numbers::sqrt2;
    const double step = 4 / std::numbers::sqrt2;
    g.lineStyle(3, kGlyphColor);
    for (int k = -1; k <= 1; ++k) {
      const double cx = c + k * step, cy = c + k * step;
      g.moveTo(cx - half, cy + half);
      g.lineTo(cx + half, cy - half);
    }
  }
  holder_->addChild(resizeHandle_);

  subs_.push_back(btnClose_->on(MouseEvent::CLICK, [this](Event&) { doClosePress(); }));
  subs_.push_back(btnPause_->on(MouseEvent::CLICK, [this](Event&) { doPausePress(); }));
  subs_.push_back(btnMinimize_->on(MouseEvent::CLICK, [this](Event&) { doMinimizePress(); }));
  subs_.push_back(btnClear_->on(MouseEvent::CLICK, [this](Event&) { doClearPress(); }));
  subs_.push_back(titleBar_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { doTitlePress(); }));
  subs_.push_back(resizeHandle_->on(MouseEvent::MOUSE_DOWN, [this](Event&) { doResizePress(); }));
  // A window made smaller must not leave the console out of reach.
  if (Stage* s = homeStage()) stageResize_ = s->on(Event::RESIZE, [this](Event&) { keepInside(); });

  layout();
}

void Tracer::drawTitleBar() {
  Graphics& g = titleBar_->graphics();
  g.clear();
  g.beginFill(kBarColor);
  g.drawRect(0, 0, width_, kBarHeight);
  g.endFill();
}

void Tracer::drawBackground() {
  Graphics& g = background_->graphics();
  g.clear();
  g.beginFill(kBodyColor);
  g.drawRect(0, 0, width_, bodyHeight_);
  g.endFill();
}

void Tracer::drawPauseButton() {
  Graphics& g = btnPause_->graphics();
  g.clear();
  g.beginFill(kPausedColor, isPaused ? 1 : 0);
  g.drawRect(0, 0, kButtonSize, kButtonSize);
  g.endFill();
  // Two bars 3 wide and 12 long, their middles 6 apart.
  const double c = kButtonSize / 2;
  g.beginFill(kGlyphColor);
  g.drawRect(c - 3 - 1.5, c - 6, 3, 12);
  g.drawRect(c + 3 - 1.5, c - 6, 3, 12);
  g.endFill();
}

void Tracer::layout() {
  drawTitleBar();
  drawBackground();
  // The title gives way to the buttons when the window is narrow.
  title_->setWidth(std::clamp(width_ - kButtons * kButtonSize, 0.0, kTitleWidth));
  title_->setHeight(kBarHeight);
  btnClose_->setX(width_ - kButtonSize);
  btnPause_->setX(width_ - 2 * kButtonSize);
  btnMinimize_->setX(width_ - 3 * kButtonSize);
  btnClear_->setX(width_ - 4 * kButtonSize);
  resizeHandle_->setPosition(width_ - kButtonSize, kBarHeight + bodyHeight_ - kButtonSize);
  pane_->setSize(width_, bodyHeight_);
}

bool Tracer::contentShown() const {
  return visible() && holder_->visible();
}

void Tracer::showPiece(Piece& p) {
  // A piece's last line feed would show as an empty line above the next piece.
  std::string shown = p.text;
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  p.field->setText(shown);
}

void Tracer::stackPieces() {
  // Each piece's text starts where the one above ends, as if it were one field.
  double y = 0;
  for (Piece& p : pieces_) {
    p.field->setY(y);
    y += p.field->textHeight();
  }
  pane_->update();
}

void Tracer::addToView(const std::string& segment, bool layoutNow) {
  const std::size_t chars = charCount(segment);
  if (pieces_.empty() || pieces_.front().chars + chars > kPieceChars) {
    Piece p;
    auto field = make<KVTextField>(kLogSize, "000000");
    field->setMultiline(true);
    p.field = field;
    lines_->addChildAt(p.field, 0);
    pieces_.push_front(std::move(p));
  }
  Piece& front = pieces_.front();
  front.text = segment + front.text;
  front.chars += chars;
  if (layoutNow) showPiece(front);
}

void Tracer::cutView() {
  std::size_t total = 0;
  for (const Piece& p : pieces_) total += p.chars;
  while (total > kMaxText && !pieces_.empty()) {
    Piece& back = pieces_.back();
    const std::size_t excess = total - kMaxText;
    if (excess >= back.chars) {
      total -= back.chars;
      lines_->removeChild(back.field.get());
      pieces_.pop_back();
    } else {
      back.chars -= excess;
      back.text.resize(bytesOfChars(back.text, back.chars));
      total -= excess;
      showPiece(back);
    }
  }
}

void Tracer::rebuildView() {
  viewStale_ = false;
  lines_->removeChildren();
  pieces_.clear();
  // Oldest line first, so that each one goes on top as it did when it was written.
  std::vector<std::string> segments;
  for (std::size_t at = 0; at < logText_.size();) {
    std::size_t end = logText_.find('\n', at);
    end = end == std::string::npos ? logText_.size() : end + 1;
    segments.push_back(logText_.substr(at, end - at));
    at = end;
  }
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) addToView(*it, false);
  for (Piece& p : pieces_) showPiece(p);
  stackPieces();
}

std::string Tracer::shownText() const {
  std::string out;
  for (const Piece& p : pieces_) {
    out += p.field->text();
    if (!p.text.empty() && p.text.back() == '\n') out += '\n';
  }
  return out;
}

void Tracer::doTrace(const std::string& line) {
  Log::info(line);
  if (isPaused) return;
  // Writing a line must never get in the way of the code that writes it.
  try {
    std::string text = line + "\n" + logText_;
    // The oldest text goes, even in the middle of a line.
    text.resize(bytesOfChars(text, kMaxText));
    logText_ = std::move(text);
    // A hidden console only collects; its window catches up when it is shown.
    if (!contentShown()) {
      viewStale_ = true;
    } else if (viewStale_) {
      rebuildView();
    } else {
      addToView(line + "\n");
      cutView();
      stackPieces();
    }
    if (Container* p = parent()) p->setChildIndex(this, p->numChildren() - 1);
  } catch (...) {
    // Whatever the window shows now, it is rebuilt from the log when next shown.
    viewStale_ = true;
  }
}

void Tracer::clear() {
  logText_.clear();
  rebuildView();
}

Stage* Tracer::homeStage() const {
  return Stage::current();
}

void Tracer::show() {
  setVisible(true);
  holder_->setVisible(true);
  if (Stage* s = homeStage()) s->addChild(Ref<DisplayObject>(this));
  if (viewStale_) rebuildView();
  keepInside();
}

void Tracer::keepInside() {
  Stage* s = stage();
  if (!s || !parent()) return;
  const Rect bar = titleBar_->getBounds(s);
  const double w = s->stageWidth(), h = s->stageHeight();
  double dx = 0, dy = 0;
  if (bar.right() > w) dx = w - bar.right();
  if (bar.x + dx < 0) dx = -bar.x;
  if (bar.bottom() > h) dy = h - bar.bottom();
  if (bar.y + dy < 0) dy = -bar.y;
  if (dx == 0 && dy == 0) return;
  const Point at = parent()->localToGlobal({x(), y()});
  const Point to = parent()->globalToLocal({at.x + dx, at.y + dy});
  setPosition(to.x, to.y);
}

void Tracer::unhide() {
  setVisible(true);
  holder_->setVisible(true);
  if (viewStale_) rebuildView();
}

void Tracer::hide() {
  setVisible(false);
}

void Tracer::setCollapsed(bool c) {
  collapsed_ = c;
  background_->setVisible(!c);
  pane_->setVisible(!c);
  resizeHandle_->setVisible(!c);
}

void Tracer::doClosePress() {
  endGestures();
  holder_->setVisible(false);
}

void Tracer::doPausePress() {
  isPaused = !isPaused;
  drawPauseButton();
}

void Tracer::doMinimizePress() {
  setCollapsed(!collapsed_);
}

void Tracer::doClearPress() {
  clear();
}

void Tracer::doTitlePress() {
  const double now = AppLoop::instance().now();
  if (now - lastPressMs_ < kDoublePressMs)
    setCollapsed(!collapsed_);  // the remembered time stays that of the first press
  else
    lastPressMs_ = now;

  Stage* s = stage();
  if (!s) return;
  dragging_ = true;
  Point at = parent() ? parent()->globalToLocal({s->stageMouseX(), s->stageMouseY()})
                      : Point{s->stageMouseX(), s->stageMouseY()};
  dragOffsetX_ = at.x - x();
  dragOffsetY_ = at.y - y();
  // The stage sends the held bar every move and the release, wherever the pointer is.
  gestureMove_ = titleBar_->on(MouseEvent::MOUSE_MOVE, [this](Event& e) {
    auto& me = static_cast<MouseEvent&>(e);
    Point p =
        parent() ? parent()->globalToLocal({me.stageX, me.stageY}) : Point{me.stageX, me.stageY};
    setPosition(p.x - dragOffsetX_, p.y - dragOffsetY_);
    keepInside();
  });
  gestureUp_ = titleBar_->on(MouseEvent::MOUSE_UP, [this](Event&) { doRelease(); });
}

void Tracer::doResizePress() {
  Stage* s = stage();
  if (!s) return;
  resizing_ = true;
  lastMouseX_ = s->stageMouseX();
  lastMouseY_ = s->stageMouseY();
  gestureMove_ = resizeHandle_->on(MouseEvent::MOUSE_MOVE, [this](Event&) { doResizeMove(); });
  gestureUp_ = resizeHandle_->on(MouseEvent::MOUSE_UP, [this](Event&) { doRelease(); });
}

void Tracer::doResizeMove() {
  Stage* s = stage();
  if (!s || !resizing_) return;
  const double mx = s->stageMouseX(), my = s->stageMouseY();
  const double k = scale_ > 0 ? scale_ : 1;
  double dx = (mx - lastMouseX_) / k;
  double dy = (my - lastMouseY_) / k;
  if (width_ + dx < kMinWidth) dx = 0;
  if (consoleHeight() + dy < kMinHeight) dy = 0;
  if (dx != 0 || dy != 0) {
    width_ += dx;
    bodyHeight_ += dy;
    layout();
  }
  lastMouseX_ = mx;
  lastMouseY_ = my;
}

void Tracer::doRelease() {
  endGestures();
}

void Tracer::endGestures() {
  dragging_ = resizing_ = false;
  gestureMove_.reset();
  gestureUp_.reset();
}
