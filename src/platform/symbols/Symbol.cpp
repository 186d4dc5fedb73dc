/*
 * Keeps looks as ordinary children, switches between them by visibility and searches the tree by
 * name. Adding a look changes neither current_ nor visibility, so gotoLook has to run afterwards.
 */
#include "platform/symbols/Symbol.h"

#include <algorithm>
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"

namespace platform {

void Symbol::addLookInternal(int number, Ref<DisplayObject> look) {
  if (!look || number < 1) return;
  // The weak reference must be taken before look is moved into addChild.
  looks_.emplace_back(number, WeakRef<DisplayObject>(look));
  total_ = std::max(total_, number);
  addChild(std::move(look));
}

void Symbol::gotoLook(int n) {
  if (total_ == 0) return;
  // Numbers may have gaps: with looks 1 and 3, gotoLook(2) hides both.
  current_ = std::clamp(n, 1, total_);
  for (auto& [number, look] : looks_)
    if (DisplayObject* o = look.get()) o->setVisible(number == current_);
}

DisplayObject* Symbol::look(int n) const {
  for (auto& [number, look] : looks_)
    if (number == n) return look.get();
  return nullptr;
}

DisplayObject* Symbol::findByName(const std::string& name) const {
  // Only the symbol's own tree: objects made for placeholders keep their insides private.
  for (auto& c : children()) {
    if (c->name() == name) return c.get();
    if (auto* s = dynamic_cast<const Symbol*>(c.get()))
      if (DisplayObject* hit = s->findByName(name)) return hit;
  }
  return nullptr;
}

}  // namespace platform
