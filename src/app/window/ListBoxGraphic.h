#pragma once
// A window list box as a dialog's drawing places it: the drawing holds a placeholder piece,
// holderGraphics, at the size the list should have, and the graphic puts a list box of
// that size in its place. Everything else is handed to the list box.

#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/display/DisplayObject.h"
#include "window/ListBox.h"

namespace window {

class ListBoxGraphic : public KVClip {
 public:
  static constexpr const char* kClassName = "window.ListBoxGraphic";
  static constexpr const char* kHolderName = "holderGraphics";

  // The placeholder becomes this graphic's child as it is (its scale gives the placed
  // size), then gives way to a list box of that size at scale 1.
  explicit ListBoxGraphic(platform::Ref<platform::DisplayObject> holderGraphics);
  ~ListBoxGraphic() override;

  // A placeholder piece of a drawing: the graphic takes its place (position and stacking)
  // in the piece's parent.
  static platform::Ref<ListBoxGraphic> replacing(platform::DisplayObject& holderGraphics);
  // Lets drawings place the graphic by class (data-kv-class="window.ListBoxGraphic"),
  // sized by the placeholder's box.
  static void registerClass();

  ListBox* listBox() const { return listBox_.get(); }

  void setRecordHeight(double h);
  void setFont(const std::string& face);
  void setDefaultColor(const std::string& hex);
  void setSelectedColor(const std::string& hex);
  void setDefaultFontColor(const std::string& hex);
  void setSelectedFontColor(const std::string& hex);
  void setListBoxData(const std::vector<ListBox::Entry>& data);
  std::vector<int> selectedRecords() const;

  void destroy() override;

 private:
  platform::Ref<ListBox> listBox_;
};

}  // namespace window
