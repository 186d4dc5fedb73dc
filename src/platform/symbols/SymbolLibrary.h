#pragma once
// The asset library: art the code does not draw itself, kept as SVG files NAME.svg in one
// folder and created by name. Each file is parsed once, on first use; every create()
// builds a fresh instance from it (see Symbol and FORMAT.md).
//
// The folder is, in order of precedence: the one given to setFolder(), the
// "symbols" folder under $KELVOR_RESOURCES, the build's resources/symbols.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/symbols/PlaceholderFactory.h"
#include "platform/symbols/Symbol.h"
#include "platform/symbols/SymbolDocument.h"
#include "platform/core/Ref.h"

namespace platform {

class SymbolLibrary {
 public:
  // Deepest nesting of instances inside instances.
  static constexpr int kMaxDepth = 32;

  static SymbolLibrary& instance();

  const std::string& folder() const { return folder_; }
  // Forgets the files loaded so far; instances already made keep their art.
  void setFolder(std::string folder);
  static std::string defaultFolder();

  // A new instance of the symbol, or null (and a log line) when there is no such symbol
  // or its file is unusable. Names are file names without ".svg": letters, digits, '_',
  // '-' and '.' (not first).
  Ref<Symbol> create(const std::string& name);
  // Whether create(name) would find a file.
  bool exists(const std::string& name) const;
  static bool isValidName(const std::string& name);

  // The makers of placeholder objects (a null fn removes one). A class registered here
  // serves every placeholder naming it in data-kv-class; a kind serves data-kv=kind.
  void registerClass(const std::string& className, PlaceholderFn fn) {
    factory_.registerClass(className, std::move(fn));
  }
  void registerKind(const std::string& kind, PlaceholderFn fn) {
    factory_.registerKind(kind, std::move(fn));
  }
  PlaceholderFactory& factory() { return factory_; }

  // The symbol drawn into pixels at scale, cut to its bounds; null when unknown.
  Ref<BitmapData> image(const std::string& name, double scale = 1);

  // Forgets loaded files and the boxes measured in memory (the next create() reads them
  // again, boxes from the cache folder).
  void clearCache();

 private:
  friend class Runtime;
  SymbolLibrary();
  Ref<SymbolDocument> document(const std::string& name);
  Ref<Symbol> instantiate(const SymbolNode& node, const std::string& symbolName);
  Ref<DisplayObject> makePlaceholder(const PlaceholderSpec& spec);
  void warnOnce(const std::string& key, const std::string& line);

  std::string folder_;
  std::map<std::string, Ref<SymbolDocument>> documents_;
  PlaceholderFactory factory_;
  std::vector<std::string> building_;  // symbols being made, outermost first
  std::set<std::string> warned_;
};

}  // namespace platform
