#pragma once
// A menu's drop-down panel: its items stacked top to bottom on a framed rectangle, each as
// wide as the widest.

#include <cstdint>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"

namespace window {

class DropDownMenuButton;

class DropDownMenuPanel : public KVClip {
 public:
  static constexpr std::uint32_t kFrameColour = 0xaaaaaa, kFillColour = 0xf1f2ed;

  DropDownMenuPanel();
  ~DropDownMenuPanel() override;

  // Adds the item below the others (it records this panel as its own).
  void addItem(platform::Ref<DropDownMenuButton> item);
  const std::vector<platform::Ref<DropDownMenuButton>>& childArray() const { return items_; }

  // Stacks the items at (1, 1 + k × item height), stretches each to the widest and draws
  // the frame, (widest + 2) × (2 + the items' heights added up), beneath them.
  void box();
  double panelWidth() const { return panelWidth_; }
  double panelHeight() const { return panelHeight_; }

  void destroy() override;

 private:
  std::vector<platform::Ref<DropDownMenuButton>> items_;
  double panelWidth_ = 0, panelHeight_ = 0;
};

}  // namespace window
