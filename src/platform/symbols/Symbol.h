#pragma once
// An instance of a symbol, and each named part inside one: a container whose children are
// its art (SvgPart leaves), its named parts, its looks and the objects made for its
// placeholders, in the file's stacking order.
//
// Looks are the groups look1, look2, ... directly inside a part (or at the top of the
// file for the symbol itself): alternative pictures of which exactly one shows. An
// instance starts on look 1. Buttons drawn with three looks show look 1 when up, look 2
// when the pointer is over them (or they are active) and look 3 while pressed.

#include <string>
#include <utility>
#include <vector>

#include "platform/display/Container.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Ref.h"

namespace platform {

class Symbol : public Container {
 public:
  explicit Symbol(std::string symbolName = "") : symbolName_(std::move(symbolName)) {}

  // The file the instance came from ("" for parts inside it).
  const std::string& symbolName() const { return symbolName_; }

  // Shows look n (clamped to 1..totalLooks) and hides the others. Nothing when the part
  // has no looks.
  void gotoLook(int n);
  // The look showing, 0 without looks.
  int currentLook() const { return current_; }
  // The highest look number.
  int totalLooks() const { return total_; }
  // The container of look n, or null.
  DisplayObject* look(int n) const;

  // The first part, look or placeholder object with that name anywhere in this symbol's
  // tree, depth first in stacking order (objects made for placeholders are not searched).
  DisplayObject* findByName(const std::string& name) const;

  // The file's own box (its viewBox, or 0, 0, width, height); empty for parts. The
  // instance's bounds are those of its art, which may lie outside this box.
  const Rect& documentRect() const { return documentRect_; }

  // Loader: adds a look's container as the next child.
  void addLookInternal(int number, Ref<DisplayObject> look);
  void setDocumentRectInternal(const Rect& r) { documentRect_ = r; }

 private:
  std::string symbolName_;
  std::vector<std::pair<int, WeakRef<DisplayObject>>> looks_;
  int current_ = 0;
  int total_ = 0;
  Rect documentRect_;
};

}  // namespace platform
