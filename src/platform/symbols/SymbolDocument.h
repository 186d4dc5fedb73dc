#pragma once
// One symbol file, loaded: the librsvg handle that draws it and the tree of its parts,
// looks, art runs and placeholders (see FORMAT.md for what the file may say).
//
// The file is read with pugixml and handed to librsvg in a lightly rewritten form: every
// element the loader needs to address gets an id of its own (ids that are missing or used
// twice, such as look1 in several parts, are replaced), placeholders are hidden, and parts
// and looks are always displayable since their visibility is the display tree's business.
// A part's own drawing is then the list of its elements that are not themselves parts,
// looks or placeholders, each drawn with librsvg's render_layer through one shared handle.
// Own art between two child parts becomes separate runs so the file's stacking order holds.
// Boxes come from librsvg; when parts turn, a copy without the transforms that lead to
// parts is measured too, so each part's box lies in its own unturned axes. What librsvg
// measured is kept (SvgBoundsCache), so an unchanged file is not measured again.

#include <string>

#include "platform/core/RefCounted.h"
#include "platform/symbols/SvgHandle.h"
#include "platform/symbols/SymbolNode.h"
#include "platform/core/Ref.h"

namespace platform {

class SymbolDocument : public RefCounted {
 public:
  // Largest file the loader reads.
  static constexpr size_t kMaxFileBytes = 32u << 20;

  // Null and a log line when the file is missing, too large, not XML or not SVG.
  static Ref<SymbolDocument> load(const std::string& name, const std::string& path);
  // The same from text (tests, generated art); basePath resolves relative references.
  static Ref<SymbolDocument> fromText(const std::string& name, const std::string& svg,
                                      const std::string& basePath);

  const std::string& name() const { return name_; }
  const SymbolNode& root() const { return root_; }
  // viewBox, or 0, 0, width, height; empty when the file gives neither.
  const Rect& documentRect() const { return documentRect_; }
  SvgHandle* handle() const { return handle_.get(); }

 private:
  SymbolDocument() = default;
  std::string name_;
  SymbolNode root_;
  Rect documentRect_;
  Ref<SvgHandle> handle_;
};

}  // namespace platform
