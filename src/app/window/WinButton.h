#pragma once
// The dialogs' push button: three stretched pieces (left cap, middle, right cap) that show
// the same look together (1 normal, 2 pointer over, 3 pressed) and a label. It raises
// nothing of its own: clients listen for the platform's click (press and release on it).
//
// It is made at its placed width; text() grows or shrinks the button around the label,
// textCenter() centres the label in the width it has.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/text/TextField.h"

namespace window {

class WinButton : public KVClip {
 public:
  // The name dialog drawings place it by (data-kv-class).
  static constexpr const char* kClassName = "window.WinButton";
  static constexpr double kDefaultWidth = 75;
  static constexpr double kCapWidth = 4;
  static constexpr double kLabelX = 6;
  static constexpr double kLabelSize = 11;

  // width: the width it was placed at in the drawing (0 keeps the art's own).
  explicit WinButton(double width = kDefaultWidth);
  ~WinButton() override;

  // The label sized from the left; the button's width follows it.
  void setText(const std::string& label);
  // The label sized from the left and centred in the current width.
  void setTextCenter(const std::string& label);
  std::string text() const;
  // From the left cap to the end of the right cap (the label does not count).
  double buttonWidth() const;

  // The look all pieces show (0 when the art is missing) and whether it is held down.
  int look() const;
  bool pressed() const { return pressed_; }

  platform::Symbol* left() const { return left_; }
  platform::Symbol* middle() const { return middle_; }
  platform::Symbol* right() const { return right_; }
  platform::TextField* tf() const { return tf_.get(); }

  void destroy() override;

  // Lets dialog drawings place the button by kClassName, at the placeholder's width.
  static void registerClass();

 protected:
  // For buttons drawn from other art with the same pieces.
  WinButton(const std::string& symbolName, double width);
  // The look for the pointer rule's state; subclasses may hold a look of their own.
  virtual int lookFor(int pointerLook) const { return pointerLook; }
  void showLook(int n);
  // Shows the look the current state asks for (the pointer rule's last one).
  void refreshLook() { showLook(lookFor(pointerLook_)); }
  // Starts the pointer rule over from n (until the pointer next comes, goes or presses).
  void resetPointerLook(int n) { pointerLook_ = n; }

 private:
  void build(const std::string& symbolName, double width);
  void attach();
  void detach();
  void doRollOver();
  void doRollOut();
  void doMouseDown();
  void doMouseUp(double stageX, double stageY);
  void placeLabel(const std::string& label);

  platform::Ref<platform::Symbol> art_;
  platform::Symbol* left_ = nullptr;
  platform::Symbol* middle_ = nullptr;
  platform::Symbol* right_ = nullptr;
  platform::Ref<platform::TextField> tf_;
  bool pressed_ = false;
  int pointerLook_ = 1;
  platform::Subscription addedSub_, removedSub_;
  platform::Subscription overSub_, outSub_, downSub_, upSub_;
};

}  // namespace window
