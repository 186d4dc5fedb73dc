#pragma once
// A display object with children in stacking order (first is bottom) and a vector drawing
// of its own under them.

#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"
#include "platform/core/Ref.h"

namespace platform {

class Container : public DisplayObject {
 public:
  Container();
  ~Container() override;

  // Adding a child that has a parent moves it. Returns the child.
  DisplayObject* addChild(Ref<DisplayObject> child);
  DisplayObject* addChildAt(Ref<DisplayObject> child, int index);
  // Removing keeps the child alive as long as someone holds a Ref.
  void removeChild(DisplayObject* child);
  void removeChildAt(int index);
  void removeChildren();
  int numChildren() const { return static_cast<int>(children_.size()); }
  DisplayObject* getChildAt(int index) const;
  int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
  void setChildIndex(DisplayObject* child, int index);
  void swapChildren(DisplayObject* a, DisplayObject* b);
  DisplayObject* getChildByName(const std::string& name) const;
  bool contains(const DisplayObject* o) const;  // o is this or a descendant
  const std::vector<Ref<DisplayObject>>& children() const { return children_; }

  // Own vector drawing (under the children).
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  // false: the container is the pointer target for hits on its children.
  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }
  // Show a hand pointer over it (buttons).
  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool v) { buttonMode_ = v; }

  bool isInteractive() const override { return true; }
  std::optional<Rect> contentBounds() const override;
  std::optional<Rect> subtreeBounds() const override;
  bool hitTestContent(double lx, double ly) const override;
  bool hitTestSubtree(double lx, double ly) const override;
  void drawContent(RenderContext& ctx) override;
  void notifyStageChange(bool onStage) override;

 private:
  std::vector<Ref<DisplayObject>> children_;
  Graphics graphics_{this};
  bool mouseChildren_ = true;
  bool buttonMode_ = false;
};

}  // namespace platform
