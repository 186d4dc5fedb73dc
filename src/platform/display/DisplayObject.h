#pragma once
// A node of the display tree: transform, alpha, visibility, mask, colour transform and
// filters, bounds, coordinate conversion and hit tests. Containers hold children; leaves
// (Shape, Bitmap, TextField) draw themselves through drawContent().

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Geometry.h"
#include "platform/display/RenderContext.h"
#include "platform/core/Ref.h"

namespace platform {

class Container;
class Stage;

class DisplayObject : public EventDispatcher {
 public:
  DisplayObject();
  ~DisplayObject() override;

  // Position in the parent's units. Virtual so that clips can snap what is displayed.
  virtual double x() const { return x_; }
  virtual void setX(double v);
  virtual double y() const { return y_; }
  virtual void setY(double v);
  void setPosition(double px, double py) {
    setX(px);
    setY(py);
  }
  double scaleX() const { return scaleX_; }
  void setScaleX(double v);
  double scaleY() const { return scaleY_; }
  void setScaleY(double v);
  void setScale(double v) {
    setScaleX(v);
    setScaleY(v);
  }
  double rotation() const { return rotation_; }  // degrees, clockwise
  void setRotation(double deg);
  virtual double alpha() const { return alpha_; }
  virtual void setAlpha(double v);
  virtual bool visible() const { return visible_; }
  virtual void setVisible(bool v);
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // Width and height of the bounds in the parent's space; writing scales the object.
  virtual double width() const;
  virtual void setWidth(double w);
  virtual double height() const;
  virtual void setHeight(double h);

  // The object that clips this one (rendering and hit tests). A mask is not drawn itself.
  DisplayObject* mask() const { return mask_.get(); }
  void setMask(Ref<DisplayObject> m);
  DisplayObject* maskedObject() const { return maskOwner_; }

  const ColorTransform& colorTransform() const { return colorTransform_; }
  void setColorTransform(const ColorTransform& ct);
  const std::vector<GlowFilter>& filters() const { return filters_; }
  void setFilters(std::vector<GlowFilter> f);

  // Pointer: an object with mouseEnabled false is transparent to the pointer.
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }
  // Shapes and bitmaps are not targets themselves: a hit on them targets their container.
  virtual bool isInteractive() const { return false; }
  // Focusable objects (input text) take the keyboard when pressed.
  virtual bool acceptsFocus() const { return false; }

  Container* parent() const { return parent_; }
  Stage* stage() const;
  // The outermost ancestor (the stage when on it).
  DisplayObject* root() const;

  // The local → parent matrix.
  Matrix matrix() const;
  // Local → stage (or → outermost ancestor when not on the stage).
  Matrix concatenatedMatrix() const;
  Point localToGlobal(Point p) const;
  Point globalToLocal(Point p) const;
  double mouseX() const;
  double mouseY() const;

  // Bounds of this object and its children in targetSpace (null: own space), including
  // strokes. Empty (0, 0, 0, 0) when nothing is drawn.
  Rect getBounds(const DisplayObject* targetSpace) const;
  // Own content only, in own space; nullopt when nothing is drawn.
  virtual std::optional<Rect> contentBounds() const { return std::nullopt; }
  // Bounds of the whole subtree in own space.
  virtual std::optional<Rect> subtreeBounds() const { return contentBounds(); }

  // Stage coordinates. shapeFlag false: against the bounds box; true: against what is drawn.
  bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
  // Own drawn content under the local point.
  virtual bool hitTestContent(double lx, double ly) const {
    (void)lx;
    (void)ly;
    return false;
  }
  // Subtree under the local point (visible parts only, masks honoured).
  virtual bool hitTestSubtree(double lx, double ly) const;

  // Draws own content in local space (children are drawn by the renderer).
  virtual void drawContent(RenderContext& ctx) { (void)ctx; }

  // Raises e on this object; an event that bubbles then travels up through the parents.
  bool dispatchEvent(Event& e) override;
  using EventDispatcher::dispatchEvent;

  // Marks the object as changed: the pixels it covered when last drawn and the ones it
  // covers now are drawn again in the next frame. Every property setter calls it.
  void invalidate();
  static bool renderNeeded();
  static void clearRenderNeeded();
  // A change that no object can place: the next frame draws everything.
  static void requestRender();

  // The device pixels this object, its children and its effects covered when last drawn
  // on the stage (the renderer keeps it); empty when it was not drawn.
  const Rect& paintedArea() const { return painted_; }
  void setPaintedAreaInternal(const Rect& r) { painted_ = r; }
  bool changedInternal() const { return changed_; }
  void clearChangedInternal() { changed_ = false; }

  // End of life: removes all listeners and detaches the object from its parent. Children
  // are not destroyed. Safe to call twice.
  virtual void dispose();

  // Called by Container when the object is put into or taken out of a tree.
  void setParentInternal(Container* p) { parent_ = p; }
  virtual void notifyStageChange(bool onStage);
  void setMaskOwnerInternal(DisplayObject* o) { maskOwner_ = o; }

 protected:
  double x_ = 0, y_ = 0;
  double scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
  bool visible_ = true;

 private:
  std::string name_;
  Container* parent_ = nullptr;
  Ref<DisplayObject> mask_;
  DisplayObject* maskOwner_ = nullptr;
  ColorTransform colorTransform_;
  std::vector<GlowFilter> filters_;
  bool mouseEnabled_ = true;
  Rect painted_;
  bool changed_ = false;  // listed in the render state's changed objects
};

}  // namespace platform
