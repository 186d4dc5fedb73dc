#include "ui/ScrollContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Utils.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/text/TextFormat.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace ui {
namespace {

// Raised to at least lo, then lowered to at most 0: content smaller than the viewport
// (lo > 0) therefore stays at 0.
double clampScroll(double v, double lo) {
  return std::min(std::max(v, lo), 0.0);
}
}  // namespace

ScrollContainer::ScrollContainer(const std::string& backgroundColor, double backgroundAlpha) {
  background_ = Utils::fill(backgroundColor);
  background_->setAlpha(backgroundAlpha);
  addChild(background_);
  content_ = make<KVClip>();
  addChild(content_);
  mask_ = Utils::fill("000000");
  addChild(mask_);
  content_->setMask(mask_);
  // Nothing shows until the owner sizes the viewport.
  background_->setWidth(0);
  background_->setHeight(0);
  mask_->setWidth(0);
  mask_->setHeight(0);

  pressSub_ = on(MouseEvent::MOUSE_DOWN, [this](Event&) { doMouseDown(); });
  wheelSub_ = on(MouseEvent::MOUSE_WHEEL,
                 [this](Event& e) { doMouseWheel(static_cast<MouseEvent&>(e).delta); });
}

ScrollContainer::~ScrollContainer() = default;

void ScrollContainer::setWidth(double w) {
  if (!std::isfinite(w)) return;
  roundedW_ = std::round(w);
  mask_->setWidth(roundedW_);
  background_->setWidth(roundedW_);
  viewW_ = std::trunc(w);
  layoutTextField();
}

void ScrollContainer::setHeight(double h) {
  if (!std::isfinite(h)) return;
  mask_->setHeight(std::round(h));
  background_->setHeight(std::round(h));
  viewH_ = std::trunc(h);
}

void ScrollContainer::setPadding(int p) {
  padding_ = p;
  setWidth(viewW_);
}

void ScrollContainer::setUseMouse(bool use) {
  if (!use) pressSub_.reset();
}

void ScrollContainer::layoutTextField() {
  if (!textField_) return;
  textField_->setX(padding_);
  textField_->setY(padding_);
  textField_->setWidth(std::max(0.0, roundedW_ - 2 * padding_));
}

KVTextField* ScrollContainer::makeTextField(double size, const std::string& colour,
                                            const std::string& align, const std::string& font) {
  if (textField_) {
    content_->removeChild(textField_.get());
    textField_->dispose();
  }
  textField_ = make<KVTextField>(size, colour, align, font);
  content_->addChild(textField_);
  layoutTextField();
  return textField_.get();
}

KVTextField& ScrollContainer::ensureTextField() {
  if (!textField_) makeTextField();
  return *textField_;
}

void ScrollContainer::setText(const std::string& text) {
  ensureTextField().setText(text);
}
void ScrollContainer::setHtmlText(const std::string& html) {
  ensureTextField().setHtmlText(html);
}
void ScrollContainer::setMultiline(bool v) {
  ensureTextField().setMultiline(v);
}
void ScrollContainer::setWordwrap(bool v) {
  ensureTextField().setWordWrap(v);
  layoutTextField();
}
void ScrollContainer::setSelectable(bool v) {
  ensureTextField().setSelectable(v);
}

void ScrollContainer::setFontColor(const std::string& colour) {
  Utils::textfieldColor(ensureTextField(), colour);
}

void ScrollContainer::setFontSize(int size) {
  Utils::fontSize(ensureTextField(), size);
}

void ScrollContainer::reset() {
  content_->setY(0);
}

void ScrollContainer::scrollTo(double x, double y) {
  double nx = scrollX ? x : content_->x();
  double ny = scrollY ? y : content_->y();
  const Point end = contentEnd();
  nx = clampScroll(nx, viewW_ - end.x);
  ny = clampScroll(ny, viewH_ - end.y - bottomMargin_);
  content_->setX(nx);
  content_->setY(ny);
}

// How far the content reaches from its own origin. Owners inset what they add (the text
// field by the padding, the settings rows by their top margin), and that inset must count,
// or the last line stays under the viewport's lower edge when scrolled to the end.
Point ScrollContainer::contentEnd() const {
  const Rect b = content_->getBounds(this);
  if (b.isNothing()) return {0, 0};
  return {std::max(0.0, b.right() - content_->x()), std::max(0.0, b.bottom() - content_->y())};
}

void ScrollContainer::doMouseDown() {
  stopThrow();
  history_.clear();
  pressPoint_ = {mouseX(), mouseY()};
  contentStart_ = {content_->x(), content_->y()};
  // The content follows the pointer frame by frame: the frames it moved over measure a
  // swipe. The stage sends the release here, wherever the pointer is.
  frameSub_ = on(Event::ENTER_FRAME, [this](Event&) { doDragFrame(); });
  releaseSub_ = on(MouseEvent::MOUSE_UP, [this](Event&) { doMouseUp(); });
}

void ScrollContainer::doDragFrame() {
  Point offset{mouseX() - pressPoint_.x, mouseY() - pressPoint_.y};
  history_.push_back(offset);
  scrollTo(contentStart_.x + offset.x, contentStart_.y + offset.y);
}

void ScrollContainer::doMouseUp() {
  Ref<ScrollContainer> self(this);
  detectSwipe();
  frameSub_.reset();
  releaseSub_.reset();
}

void ScrollContainer::detectSwipe() {
  // Pressed and released within one frame: nothing moved.
  if (history_.empty()) return;
  const std::size_t n = history_.size();
  const Point& last = history_[n - 1];
  const Point& first = history_[n >= kThrowFrames ? n - kThrowFrames : 0];
  const double vx = last.x - first.x, vy = last.y - first.y;
  const double dx = scrollX && std::abs(vx) > kThrowThreshold ? kThrowFactor * vx : 0;
  const double dy = scrollY && std::abs(vy) > kThrowThreshold ? kThrowFactor * vy : 0;
  if (dx == 0 && dy == 0) return;
  // A throw comes to rest at the content's very edge, without the bottom margin.
  const Point end = contentEnd();
  const double tx = clampScroll(content_->x() + dx, viewW_ - end.x);
  const double ty = clampScroll(content_->y() + dy, viewH_ - end.y);
  throw_ = Tween::to(content_.get(), tx, ty, kThrowMs);
}

void ScrollContainer::doMouseWheel(int delta) {
  scrollTo(content_->x(), content_->y() + delta * scrollWheelSpeed);
}

void ScrollContainer::stopThrow() {
  if (throw_) throw_->stop();
  throw_ = nullptr;
}

void ScrollContainer::destroy() {
  if (disposed()) return;
  Ref<ScrollContainer> self(this);
  stopThrow();
  pressSub_.reset();
  wheelSub_.reset();
  frameSub_.reset();
  releaseSub_.reset();
  history_.clear();
  if (textField_) {
    content_->removeChild(textField_.get());
    textField_->dispose();
  }
  content_->setMask(nullptr);
  content_->destroy();
  mask_->destroy();
  background_->destroy();
  KVClip::destroy();
}

}  // namespace ui
