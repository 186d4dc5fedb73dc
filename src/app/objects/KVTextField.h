#pragma once
// The text field of every own control: embedded font, size and colour fixed at
// construction, single line and not selectable, position snapped like KVClip, an input
// mode with a placeholder in a lighter colour, and a blocked-out rendering (grey bars in
// place of the text).

#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

class KVClip;

class KVTextField : public platform::TextField {
 public:
  // font "" means the app's regular face, Lato. align: "left", "center" or "right".
  KVTextField(double size, const std::string& colour, const std::string& align = "left",
              const std::string& font = "");
  ~KVTextField() override;

  bool snapToPixel = true;
  std::string mTextColor;
  std::string placeholder;
  std::string mPlaceholderColor = "aaaaaa";
  bool isInput = false;
  std::string dummyTextColor = "999999";

  double x() const override { return logicalX_; }
  void setX(double v) override;
  double y() const override { return logicalY_; }
  void setY(double v) override;

  // The field's text, except that an input field showing its placeholder gives "".
  // (platform::TextField::text() is the raw text.)
  std::string text() const;
  std::string rawText() const { return platform::TextField::text(); }

  // Editable, bordered, with background, selectable, height = text height + 4, showing
  // the placeholder; focus in clears the placeholder, focus out puts it back when empty.
  void makeInput();
  // mPlaceholderColor when the raw text equals placeholder, else mTextColor.
  void refreshPlaceholder();

  // Extra pixels between lines / between letters, for the present and for later text.
  void setLineHeight(double px);
  void setLetterSpacing(double px);

  // Redraws the blocked-out rendering when it is in use.
  void refresh();
  void setDummyText(const std::string& s);
  void setDummyHtmlText(const std::string& html);
  void refreshDummyText();
  // The bars' holder (null until the blocked-out rendering was used).
  KVClip* dummyHolder() const { return dummyHolder_.get(); }

  // With the blocked-out rendering, visible shows or hides the bars (the field itself
  // stays hidden) and alpha goes to both.
  void setVisible(bool v) override;
  void setAlpha(double v) override;

  void dispose() override;

 private:
  double logicalX_ = 0, logicalY_ = 0;
  platform::Ref<KVClip> dummyHolder_;
  std::vector<platform::Subscription> kvSubs_;
  platform::Subscription dummyChange_;

  void doFocusIn();
  void doFocusOut();
};
