#pragma once
// The base of every control and screen the app draws itself: a container whose position
// is shown on whole pixels while the exact value asked for is kept, with an optional crop
// window (a mask beside it in its parent), a few image operations and destroy().

#include <any>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Subscription.h"
#include "platform/display/Container.h"
#include "platform/display/Geometry.h"
#include "platform/core/Ref.h"

class KVClip : public platform::Container {
 public:
  KVClip();
  ~KVClip() override;

  // The displayed position is the logical one rounded to whole pixels, halves upward
  // (2.5 → 3, −2.5 → −2); false shows it exactly.
  bool snapToPixel = true;
  static double snap(double v);

  // The getters return the logical position, not the displayed one.
  double x() const override { return logicalX_; }
  void setX(double v) override;
  double y() const override { return logicalY_; }
  void setY(double v) override;

  // Width 0: uniform scale to the height; height 0: to the width; both: non-uniform.
  void setWidthAndHeight(double width, double height);

  // Shows a width × height window of the clip, scaled to cover it and centred. A clip
  // with nothing drawn yet, or without a parent, remembers the crop and applies it later
  // (on doLoadComplete, or when it is put on the stage).
  void crop(double width, double height);
  // Applies a pending crop (waiting to be put on the stage when it has no parent), then
  // raises KVEvent::LOAD_COMPLETE.
  virtual void doLoadComplete();
  void doLoadCompleteWait() { doLoadComplete(); }
  // The crop mask (null until a crop was applied).
  KVClip* cropMask() const { return cropMask_.get(); }

  // A bitmap of this clip's drawing (own position and scale not applied), width × height
  // whole pixels on white; null when width or height is 0.
  platform::Ref<KVClip> clone();

  void storePosition();
  // Assigns the stored position again; nothing when none was stored.
  void restorePosition();

  // A clip holding a bitmap of the library's symbol; null when there is no such symbol.
  static platform::Ref<KVClip> loadFromInternalImage(const std::string& symbolName);

  // Anything callers want to hang on the clip; dropped by destroy().
  std::map<std::string, std::any> obj;

  // End of life: drops obj, takes the crop mask away and stops waiting for the stage, then
  // dispose(): the clip is marked disposed, loses every listener and leaves its parent.
  // Children are not destroyed. Subclasses that listen or own children override it
  // (returning at once when disposed()), clean up their part and call this last.
  virtual void destroy();

 private:
  double logicalX_ = 0, logicalY_ = 0;
  platform::Ref<KVClip> cropMask_;
  double pendingCropW_ = 0, pendingCropH_ = 0;
  std::optional<platform::Point> storedPosition_;
  platform::Subscription attachWait_;  // pending crop waiting for the stage
  platform::Subscription maskReturn_;  // puts a lost mask back on each arrival on stage

  void placeX();
  void placeY();
  void waitForStage();
};
