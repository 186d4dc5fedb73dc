#pragma once
// One row of the list box: a coloured background with word-wrapped white text, red when
// off and green when on. A click toggles it; turning on raises KVEvent::CHANGE, turning
// off raises nothing.

#include <string>

#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/core/Subscription.h"
#include "platform/display/Shape.h"
#include "platform/core/Ref.h"

namespace ui {

class ListBoxRecord : public KVClip {
 public:
  // Shared by all rows of all list boxes: owners that want another size set it before
  // they add their rows. An empty font takes the embedded regular face on first use.
  static inline std::string font;
  static inline int fontSize = 20;  // design size (Utils::fontSizeConversion)
  static inline double defaultWidth = 100;
  static inline double defaultPadding = 4;

  // width 0 gives defaultWidth.
  explicit ListBoxRecord(const std::string& text = "", double width = 0);
  ~ListBoxRecord() override;

  std::string offColor = "aa0000";
  std::string onColor = "00aa00";
  std::string offTextColor = "ffffff";
  std::string onTextColor = "ffffff";
  bool selected = false;
  std::string text;

  // The row's size. Setting the width lays the row out again: the label is inset by the
  // padding and wraps inside it; the row is as high as the label plus the padding above
  // and below, in whole pixels. Setting the height only records it.
  double width() const override { return rowW_; }
  void setWidth(double w) override;
  double height() const override { return rowH_; }
  void setHeight(double h) override { rowH_ = h; }

  // Off, without any event.
  void deselect();

  KVTextField* label() const { return label_.get(); }

  // Stops listening for clicks, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Shape> background_;
  platform::Ref<KVTextField> label_;
  double rowW_ = 0, rowH_ = 0;
  platform::Subscription clickSub_;

  void doClick();
  void showState();
};

}  // namespace ui
