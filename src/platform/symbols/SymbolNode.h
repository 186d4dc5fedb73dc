#pragma once
// The parsed shape of a symbol file: which containers an instance has, where they sit,
// which art they draw and which placeholders they hold. Built once per file by
// SymbolDocument, turned into fresh display objects by SymbolLibrary on every create().

#include <string>
#include <vector>

#include "platform/symbols/PlaceholderSpec.h"
#include "platform/symbols/SvgArt.h"
#include "platform/symbols/SvgTransform.h"
#include "platform/core/Ref.h"

namespace platform {

struct SymbolNode {
  enum class Kind { Part, Look, Art, Placeholder };
  Kind kind = Kind::Part;
  std::string name;  // part or look id; placeholder id
  int look = 0;      // look number (Kind::Look)
  // Part and Look: the container's place in its parent part.
  SvgTransform::Placement placement;
  bool visible = true;
  std::vector<SymbolNode> children;  // stacking order, bottom first
  Ref<SvgArt> art;                   // Kind::Art
  PlaceholderSpec spec;              // Kind::Placeholder
};

}  // namespace platform
