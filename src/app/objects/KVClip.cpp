#include "objects/KVClip.h"

#include <cmath>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/core/Ref.h"

using namespace platform;

KVClip::KVClip() = default;
KVClip::~KVClip() = default;

double KVClip::snap(double v) {
  return std::floor(v + 0.5);
}

void KVClip::setX(double v) {
  logicalX_ = v;
  placeX();
}

void KVClip::setY(double v) {
  logicalY_ = v;
  placeY();
}

void KVClip::placeX() {
  if (cropMask_) {
    // The window sits at the logical position; the clip is centred on it.
    cropMask_->setX(logicalX_);
    DisplayObject::setX(logicalX_ + cropMask_->width() / 2 - width() / 2);
  } else {
    DisplayObject::setX(snapToPixel ? snap(logicalX_) : logicalX_);
  }
}

void KVClip::placeY() {
  if (cropMask_) {
    cropMask_->setY(logicalY_);
    DisplayObject::setY(logicalY_ + cropMask_->height() / 2 - height() / 2);
  } else {
    DisplayObject::setY(snapToPixel ? snap(logicalY_) : logicalY_);
  }
}

void KVClip::setWidthAndHeight(double width, double height) {
  if (width == 0) {
    Utils::scaleToHeight(*this, height);
  } else if (height == 0) {
    Utils::scaleToWidth(*this, width);
  } else {
    setWidth(width);
    setHeight(height);
  }
}

void KVClip::crop(double w, double h) {
  if (width() == 0 || height() == 0) {
    pendingCropW_ = w;
    pendingCropH_ = h;
    return;
  }
  if (!parent()) {
    pendingCropW_ = w;
    pendingCropH_ = h;
    waitForStage();
    return;
  }
  if (!cropMask_) {
    cropMask_ = Utils::fill();
    parent()->addChild(cropMask_);
    setMask(cropMask_);
    // A mask taken out of the tree comes back with the clip.
    maskReturn_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
      if (e.target() != this || !cropMask_ || cropMask_->parent() || !parent()) return;
      parent()->addChild(cropMask_);
    });
  }
  Utils::crop(*this, w, h);
  cropMask_->setWidth(w);
  cropMask_->setHeight(h);
  setX(logicalX_);
  setY(logicalY_);
}

void KVClip::waitForStage() {
  if (attachWait_.active()) return;
  attachWait_ = on(Event::ADDED_TO_STAGE, [this](Event& e) {
    if (e.target() != this) return;
    // Runs once: stop waiting before the crop, which may add the mask.
    attachWait_.reset();
    doLoadComplete();
  });
}

void KVClip::doLoadComplete() {
  Ref<KVClip> self(this);
  if (pendingCropW_ != 0 && pendingCropH_ != 0) {
    if (!parent()) {
      waitForStage();
    } else {
      crop(pendingCropW_, pendingCropH_);
    }
  }
  KVEvent e(KVEvent::LOAD_COMPLETE);
  dispatchEvent(e);
}

Ref<KVClip> KVClip::clone() {
  double w = width(), h = height();
  if (w <= 0 || h <= 0) return nullptr;
  int pw = static_cast<int>(std::ceil(w)), ph = static_cast<int>(std::ceil(h));
  auto data = make<BitmapData>(pw, ph, false, 0xffffffffu);
  // In own coordinates: the clip's origin at the image's top-left corner.
  data->draw(*this);
  auto copy = make<KVClip>();
  copy->addChild(make<Bitmap>(data));
  return copy;
}

void KVClip::storePosition() {
  storedPosition_ = Point{logicalX_, logicalY_};
}

void KVClip::restorePosition() {
  if (!storedPosition_) return;
  setX(storedPosition_->x);
  setY(storedPosition_->y);
}

Ref<KVClip> KVClip::loadFromInternalImage(const std::string& symbolName) {
  auto image = SymbolLibrary::instance().image(symbolName);
  if (!image) return nullptr;
  auto clip = make<KVClip>();
  clip->addChild(make<Bitmap>(image));
  return clip;
}

void KVClip::destroy() {
  Ref<KVClip> self(this);
  obj.clear();
  // Also a crop still waiting for the stage: a destroyed clip never crops itself.
  attachWait_.reset();
  if (cropMask_) {
    maskReturn_.reset();
    if (cropMask_->parent()) cropMask_->parent()->removeChild(cropMask_.get());
    setMask(nullptr);
    cropMask_ = nullptr;
  }
  // Marks the clip disposed and drops every listener, also those added from outside.
  dispose();
}
