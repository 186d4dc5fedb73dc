#pragma once
// A number between two repeat buttons, drawn as art (symbol "NumberSelector": the
// buttons "btnUp" and "btnDown" and the text field "txtNumber"). Up adds 0.19 and down
// takes 0.09 away; the result is cut down to one decimal, so each step moves the number
// shown by exactly 0.1. Every step raises "btnClicked". The hexadecimal mode counts 0 … 15
// and shows 10 … 15 as a … f.

#include <string>

#include "objects/KVClip.h"
#include "objects/RapidFireButton.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

class NumberSelector : public KVClip {
 public:
  static constexpr const char* BTN_CLICKED = "btnClicked";
  static constexpr double kUpStep = 0.19;
  static constexpr double kDownStep = 0.09;

  explicit NumberSelector(const std::string& symbolName = "NumberSelector");
  ~NumberSelector() override;

  double number() const { return number_; }
  // Cut down to one decimal, clamped to the range and shown; no event.
  void setNumber(double n);
  bool hexMode() const { return hex_; }
  void setHexMode(bool hex);
  double minimum() const { return 0; }
  double maximum() const { return hex_ ? 15 : 100; }
  // The text shown.
  std::string text() const;

  RapidFireButton* btnUp() const { return btnUp_.get(); }
  RapidFireButton* btnDown() const { return btnDown_.get(); }
  platform::TextField* textField() const { return tf_; }

  // Stops listening, destroys both buttons, then the base destroy.
  void destroy() override;

 private:
  platform::Ref<platform::Symbol> art_;
  platform::Ref<RapidFireButton> btnUp_, btnDown_;
  platform::TextField* tf_ = nullptr;  // part of art_
  double number_ = 1;
  bool hex_ = false;
  platform::Subscription upSub_, downSub_;

  platform::Ref<RapidFireButton> takeButton(const std::string& name);
  void step(double delta);
  void show();
};
