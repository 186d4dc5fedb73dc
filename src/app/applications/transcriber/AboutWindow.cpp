/*
 * Builds the about content from a figure and a text, and puts it in a window sized from the text's
 * measured width. open() fills the window first, sizes it next and places it last, because
 * centring needs the final size. A null result means the application gave no window.
 */
#include "applications/transcriber/AboutWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Point.h"
#include "platform/display/Stage.h"
#include "window/Application.h"
#include "window/Win.h"

using namespace platform;

namespace transcriber {

namespace {

// The middle of the part of the stage the window's parent covers, in its coordinates: the
// desktop starts at the parent's origin (under the menu bar) and ends at the stage's edge.
Point visibleCentre(const DisplayObject& parent, const Stage& stage) {
  // With a parent at scale 2 whose origin is 40 down a 1200 by 800 stage, far is (600, 380) and
  // near is (0, -20), raised to (0, 0), so the centre is (300, 190).
  Point far = parent.globalToLocal(
      Point{static_cast<double>(stage.stageWidth()), static_cast<double>(stage.stageHeight())});
  Point near = parent.globalToLocal(Point{0, 0});
  near.x = std::max(near.x, 0.0);
  near.y = std::max(near.y, 0.0);
  return Point{(near.x + far.x) / 2, (near.y + far.y) / 2};
}

}  // namespace

AboutWindow::AboutWindow() {
  figure_ = make<objects::Kelvor>();
  figure_->setScaleX(kFigureScale);
  figure_->setScaleY(kFigureScale);
  figure_->setX(kFigureX);
  addChild(figure_);
  text_ = make<AboutText>();
  text_->setX(kTextX);
  text_->setY(kTextY);
  addChild(text_);
}

AboutWindow::~AboutWindow() = default;

Ref<window::Win> AboutWindow::open(window::Application& app, bool centre) {
  Ref<window::Win> win = app.newWindow();
  if (!win) return nullptr;
  auto content = make<AboutWindow>();
  const double tw = content->text()->width(), th = content->text()->height();
  win->contentInside(content);
  win->setResizeable(false);
  win->setWindowWidth(tw + kExtraWidth);
  win->setWindowHeight(kHeight);
  win->setContentW(tw + 25);
  win->setContentH(th + kTextY);
  if (centre) {
    const Stage* stage = win->stage() ? win->stage() : Stage::current();
    if (stage && win->parent()) {
      const Point c = visibleCentre(*win->parent(), *stage);
      // Adding 0.5 before floor rounds to whole units. For a centre y of 190 and a height of 250,
      // 65 less the lift gives 15; a centre of 150 would give -25 and is held at 0.
      win->setX(std::floor(c.x - win->width() / 2 + 0.5));
      win->setY(std::max(0.0, std::floor(c.y - win->height() / 2 + 0.5) - kLift));
    }
  }
  return win;
}

void AboutWindow::destroy() {
  if (disposed()) return;
  Ref<AboutWindow> self(this);
  if (figure_) figure_->destroy();
  if (text_) text_->destroy();
  figure_ = nullptr;
  text_ = nullptr;
  removeChildren();
  KVClip::destroy();
}

}  // namespace transcriber
