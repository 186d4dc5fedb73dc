#pragma once
// A toolbar button: flat until the pointer comes over it, then framed (look 1), pressed
// in while held (look 2), flat again on any release. It shows an icon, a label, or both,
// and raises the platform's click; the toolbar runs its command.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/text/TextField.h"

namespace window {

class MainToolbarButton : public KVClip {
 public:
  static constexpr const char* kSymbol = "MainToolbarButton";
  static constexpr double kMaxIconHeight = 15;
  static constexpr double kIconX = 3, kIconY = 5;
  // The frame's caps and the middle's drawn width.
  static constexpr double kCapWidth = 3;
  static constexpr double kMiddleArtWidth = 10;
  // Inner width without an icon, and the gap before the label.
  static constexpr double kEmptyInner = 10;
  static constexpr double kLabelGap = 4;

  MainToolbarButton();
  ~MainToolbarButton() override;

  // The picture shown at the left (null: none); scaled down to 15 high when taller.
  void setIcon(platform::Ref<platform::DisplayObject> icon);
  platform::DisplayObject* icon() const { return icon_.get(); }
  // "" hides the label.
  void setText(const std::string& label);
  std::string text() const;

  // The command its click runs ("" for none).
  std::string link;

  // 0 flat (frame hidden), 1 pointer over, 2 pressed.
  void setFrame(int look);
  int frame() const { return frame_; }
  bool pressed() const { return pressed_; }
  // From the left cap to the end of the right cap.
  double buttonWidth() const { return 2 * kCapWidth + innerWidth_; }

  platform::Symbol* leftGraphic() const { return left_; }
  platform::Symbol* middleGraphic() const { return middle_; }
  platform::Symbol* rightGraphic() const { return right_; }
  platform::TextField* theText() const { return theText_; }

  void destroy() override;

 private:
  void relayout();
  void attach();
  void doRollOver();
  void doRollOut();
  void doMouseDown();
  void doStageUp();

  platform::Ref<platform::Symbol> art_;
  platform::Symbol* left_ = nullptr;
  platform::Symbol* middle_ = nullptr;
  platform::Symbol* right_ = nullptr;
  platform::TextField* theText_ = nullptr;
  platform::Ref<platform::DisplayObject> icon_;
  double innerWidth_ = kEmptyInner;
  int frame_ = 0;
  bool pressed_ = false;
  platform::Subscription addedSub_, overSub_, outSub_, downSub_, stageUpSub_;
};

}  // namespace window
