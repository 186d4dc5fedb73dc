#pragma once
// Small operations on the named parts of the toolkit's skins: finding a part, showing a
// look, stretching a strip, and putting an object of ours in the place of a drawn part so
// that the part's art becomes that object's face.

#include <string>

#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/display/DisplayObject.h"
#include "platform/symbols/Symbol.h"

namespace window {

class SkinParts {
 public:
  // The first descendant with that name, depth first in stacking order (null: none).
  static platform::DisplayObject* find(const platform::DisplayObject* root,
                                       const std::string& name);
  // The same, as a symbol part (null when it is none).
  static platform::Symbol* part(const platform::DisplayObject* root, const std::string& name);
  // Shows look n of the object when it is a part with looks.
  static void gotoLook(platform::DisplayObject* o, int n);
  // Stretches along one axis to the length (never below 0), keeping the part's origin.
  static void stretchWidth(platform::DisplayObject* o, double length);
  static void stretchHeight(platform::DisplayObject* o, double length);
  // Puts host where part is (same parent, stacking place, name and position) and moves the
  // part into host at (0, 0). Nothing when part has no parent.
  static void takePlace(platform::Container& host, platform::DisplayObject& part);
};

}  // namespace window
