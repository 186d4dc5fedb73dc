#pragma once
// The ink boxes librsvg measured for symbol files, so that a file is measured once and
// not on every start: measuring is most of what loading costs. Boxes are kept per
// runtime and in a small file per symbol in the user's cache folder.
//
// A set of boxes belongs to exactly what librsvg was given: the digest that finds it
// covers the texts handed to librsvg, the viewport, librsvg's version and, when the
// file holds text, the fonts that text can be set in. A changed file, a changed loader,
// another librsvg or other fonts are a different digest and are measured afresh. Files
// that reference other files (images, external styles) are never cached, since their
// boxes may change without the file changing.
//
// Boxes are stored bit for bit, so a box from the cache is the one librsvg gave.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/Geometry.h"

namespace platform {

class SvgBoundsCache {
 public:
  static constexpr const char* kFolderName = "symbol-bounds";

  // The boxes of one document, by a key of the caller's (which handle, which id).
  class Table {
   public:
    // Null when the key was never measured; else the box, empty when nothing is drawn.
    const std::optional<Rect>* find(const std::string& key) const;
    void put(const std::string& key, const std::optional<Rect>& box);

   private:
    friend class SvgBoundsCache;
    std::string digest_;
    std::string file_;  // "" when kept in memory only
    std::unordered_map<std::string, std::optional<Rect>> boxes_;
    bool dirty_ = false;
  };

  static SvgBoundsCache& instance();

  // The table for a document: texts are exactly what librsvg parses (one per handle),
  // name is the symbol's name, which its file is kept under. Null when the document's
  // boxes may depend on other files, so it must be measured every time.
  std::shared_ptr<Table> table(const std::string& name, const std::vector<std::string>& texts,
                               const Rect& viewport);
  // Writes the table's file if it learned boxes since it was read.
  void save(Table& table);

  // Drops the boxes held in memory; the files stay.
  void forget() { tables_.clear(); }

  // Where the files go; unset means kFolderName in the user's cache folder, "" keeps
  // boxes in memory only.
  void setFolder(std::string folder) { folder_ = std::move(folder); }
  std::string folder() const;

 private:
  friend class Runtime;
  SvgBoundsCache() = default;
  void read(Table& t) const;
  // What the fonts the texts name resolve to; "" when they set no text.
  std::string fontPrint(const std::vector<std::string>& texts);

  std::optional<std::string> folder_;
  std::unordered_map<std::string, std::shared_ptr<Table>> tables_;  // by digest
  std::unordered_map<std::string, std::string> fontPrints_;         // by family list
  std::optional<std::string> installedFaces_;
};

}  // namespace platform
