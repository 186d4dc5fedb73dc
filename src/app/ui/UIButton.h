#pragma once
// The flat, rounded text button: white with a light grey outline, teal while held. Its
// size follows the label: label + 15 on each side and + 12 above and below, in whole
// pixels. The label size goes through Utils::fontSizeConversion, so it follows the stage
// height.

#include <string>

#include "objects/KVTextField.h"
#include "ui/UIButtonBase.h"
#include "platform/core/Ref.h"

namespace ui {

class UIButton : public UIButtonBase {
 public:
  static constexpr int kPaddingX = 15;
  static constexpr int kPaddingY = 12;
  static constexpr int kRadius = 15;
  static constexpr int kLineThickness = 2;

  // fontSize is a design size (see Utils::fontSizeConversion).
  explicit UIButton(const std::string& label, double fontSize = 25);
  ~UIButton() override;

  std::string borderColor = "d6d6d6";
  std::string offColor = "ffffff";
  std::string onColor = "00cccc";

  // The drawn size. Assigning the width redraws at that width; there is no height of its
  // own to assign (it follows the label), so setHeight keeps the platform's meaning.
  double width() const override { return drawnW_; }
  void setWidth(double w) override;
  double height() const override { return drawnH_; }

  // Swaps onColor and offColor, redraws.
  void inverse();
  // "all", "left", "right"; anything else draws square corners.
  const std::string& roundedSides() const { return roundedSides_; }
  void setRoundedSides(const std::string& sides);
  // Read only with rounded sides "all": off draws no background at all.
  bool showRightLine() const { return showRightLine_; }
  void setShowRightLine(bool show);

  void draw() override;

  KVTextField* label() const { return tf_.get(); }

 private:
  platform::Ref<KVTextField> tf_;
  double drawnW_ = 0, drawnH_ = 0;
  std::string roundedSides_ = "all";
  bool showRightLine_ = true;
};

}  // namespace ui
