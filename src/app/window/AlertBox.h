#pragma once
// The toolkit's one-button message box, in the modal layer's alert window: the drawing's
// `background`, an OK button (`btnOK`) that closes the window, and the text blocks written
// with setText(). The drawing leaves room for the text, which the window is not sized to.
//
// A second alert while one shows joins the same window beneath the first (only the
// lowest OK shows); one OK closes them all.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/text/TextField.h"
#include "window/DialogBox.h"

namespace window {

class DialogBoxManager;
class WinButton;

class AlertBox : public DialogBox {
 public:
  static constexpr const char* kDrawing = "AlertBox";
  static constexpr double kTextX = 40, kTextY = 40, kTextWidth = 150;
  static constexpr double kTextSize = 12;
  static constexpr std::uint32_t kTextColour = 0x1b1f24;

  explicit AlertBox(DialogBoxManager* layer = nullptr);
  ~AlertBox() override;

  // Adds a text block: multi-line, word-wrapped, kTextWidth wide, at (kTextX, kTextY).
  void setText(const std::string& text);
  const std::vector<platform::Ref<platform::TextField>>& textBlocks() const { return texts_; }
  WinButton* btnOK() const;

  void destroy() override;

 private:
  void doOK();

  std::vector<platform::Ref<platform::TextField>> texts_;
  platform::Subscription okSub_;
};

}  // namespace window
