/*
 * Searches skin art by name and applies looks, lengths and placement to what it finds. A failed
 * search gives null, which the look and stretch helpers ignore, so callers can chain them without
 * testing.
 */
#include "window/SkinParts.h"

#include <algorithm>

using namespace platform;

namespace window {

DisplayObject* SkinParts::find(const DisplayObject* root, const std::string& name) {
  auto* c = dynamic_cast<const Container*>(root);
  if (!c) return nullptr;
  for (auto& child : c->children()) {
    if (child->name() == name) return child.get();
    if (DisplayObject* hit = find(child.get(), name)) return hit;
  }
  return nullptr;
}

Symbol* SkinParts::part(const DisplayObject* root, const std::string& name) {
  return dynamic_cast<Symbol*>(find(root, name));
}

void SkinParts::gotoLook(DisplayObject* o, int n) {
  if (auto* s = dynamic_cast<Symbol*>(o)) s->gotoLook(n);
}

void SkinParts::stretchWidth(DisplayObject* o, double length) {
  if (!o) return;
  auto b = o->subtreeBounds();
  if (!b || b->width <= 0) return;
  // The scale is assigned, not multiplied into the old one: bounds 20 wide and a length of 50 give
  // 2.5.
  o->setScaleX(std::max(0.0, length) / b->width);
}

void SkinParts::stretchHeight(DisplayObject* o, double length) {
  if (!o) return;
  auto b = o->subtreeBounds();
  if (!b || b->height <= 0) return;
  o->setScaleY(std::max(0.0, length) / b->height);
}

void SkinParts::takePlace(Container& host, DisplayObject& part) {
  Container* parent = part.parent();
  if (!parent) return;
  // Holds the part between leaving its parent and joining host, when no parent owns it.
  Ref<DisplayObject> keep(&part);
  int index = parent->getChildIndex(&part);
  host.setName(part.name());
  host.setX(part.x());
  host.setY(part.y());
  parent->removeChild(&part);
  parent->addChildAt(Ref<DisplayObject>(&host), index);
  part.setX(0);
  part.setY(0);
  host.addChild(keep);
}

}  // namespace window
