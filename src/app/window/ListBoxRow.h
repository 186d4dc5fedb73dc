#pragma once
// One row of a window list box: a fill stretched to the row's width and height, tinted
// with the background colour of its state, under a text group holding one single-line
// label, tinted with the text colour of its state. The row takes the pointer as a whole.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/text/TextField.h"

namespace window {

class ListBoxRow : public KVClip {
 public:
  explicit ListBoxRow(const std::string& label);
  ~ListBoxRow() override;

  // The label in the face given (bold), at x = padding and y = 0.2 × the row height.
  void layOut(const std::string& font, double recordHeight, double padding);
  // Width of the text group as laid out last.
  double textGroupWidth() const;
  // Stretches the fill to width × height and tints both layers ("rrggbb" texts).
  void paint(double width, double height, const std::string& background, const std::string& text);

  KVClip* fill() const { return fill_.get(); }
  KVClip* textGroup() const { return textGroup_.get(); }
  platform::TextField* field() const { return field_.get(); }

 private:
  platform::Ref<KVClip> fill_, textGroup_;
  platform::Ref<platform::TextField> field_;
};

}  // namespace window
