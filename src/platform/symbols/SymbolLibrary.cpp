/*
 * Turns a symbol name into a fresh tree of display objects. create() checks the name and the
 * nesting, document() supplies the parsed file from memory or disk, and instantiate() walks its
 * nodes recursively, passing placeholders to makePlaceholder(). That may call create() again for
 * another symbol file, so building_ holds the names in progress and stops loops. Parsed documents
 * are shared between instances, while the containers are made anew. A placeholder that cannot be
 * made becomes an empty one and does not fail the symbol around it.
 */
#include "platform/symbols/SymbolLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/symbols/SvgBoundsCache.h"
#include "platform/symbols/SvgPart.h"
#include "platform/core/Ref.h"

namespace platform {

SymbolLibrary& SymbolLibrary::instance() { return Runtime::current().get<SymbolLibrary>(); }

SymbolLibrary::SymbolLibrary() : folder_(defaultFolder()) {}

std::string SymbolLibrary::defaultFolder() {
  const char* env = std::getenv("KELVOR_RESOURCES");
  if (env && *env) return std::string(env) + "/symbols";
  return std::string(KV_DEFAULT_RESOURCE_DIR) + "/symbols";
}

void SymbolLibrary::setFolder(std::string folder) {
  folder_ = std::move(folder);
  // Documents are keyed by name alone, so entries from the previous folder would otherwise answer
  // for the new one.
  clearCache();
}

void SymbolLibrary::clearCache() {
  documents_.clear();
  SvgBoundsCache::instance().forget();
  warned_.clear();
}

bool SymbolLibrary::isValidName(const std::string& name) {
  // With no slash allowed, a name stays a single file name inside the folder. document() builds
  // its path without checking, so create() has to test the name first.
  if (name.empty() || name.size() > 200 || name[0] == '.' || name[0] == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

bool SymbolLibrary::exists(const std::string& name) const {
  if (!isValidName(name)) return false;
  if (documents_.count(name)) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(folder_ + "/" + name + ".svg", ec);
}

Ref<SymbolDocument> SymbolLibrary::document(const std::string& name) {
  auto it = documents_.find(name);
  if (it != documents_.end()) return it->second;
  std::string path = folder_ + "/" + name + ".svg";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log::warn("symbols: no symbol '" + name + "' in " + folder_);
    return nullptr;
  }
  Ref<SymbolDocument> doc = SymbolDocument::load(name, path);
  // Unusable files are not remembered: fixing the art and creating again picks it up.
  if (doc) documents_[name] = doc;
  return doc;
}

Ref<Symbol> SymbolLibrary::create(const std::string& name) {
  if (!isValidName(name)) {
    Log::warn("symbols: '" + name + "' is not a symbol name");
    return nullptr;
  }
  // If A holds a placeholder for B and B one for A, building_ is [A, B] when A comes round again;
  // that inner create() gives null and makePlaceholder() puts an empty placeholder there.
  if (std::find(building_.begin(), building_.end(), name) != building_.end()) {
    Log::warn("symbols: '" + name + "' contains an instance of itself");
    return nullptr;
  }
  if (static_cast<int>(building_.size()) >= kMaxDepth) {
    Log::warn("symbols: instances nested too deep at '" + name + "'");
    return nullptr;
  }
  Ref<SymbolDocument> doc = document(name);
  if (!doc) return nullptr;
  building_.push_back(name);
  // The name must leave building_ on every exit, exceptions included; left behind, it would make
  // later calls for this symbol look like self-nesting.
  struct Pop {
    std::vector<std::string>& v;
    ~Pop() { v.pop_back(); }
  } pop{building_};
  Ref<Symbol> s = instantiate(doc->root(), name);
  s->setName("");
  s->setDocumentRectInternal(doc->documentRect());
  return s;
}

Ref<Symbol> SymbolLibrary::instantiate(const SymbolNode& node, const std::string& symbolName) {
  auto s = make<Symbol>(symbolName);
  s->setName(node.name);
  s->setPosition(node.placement.x, node.placement.y);
  s->setScaleX(node.placement.scaleX);
  s->setScaleY(node.placement.scaleY);
  s->setRotation(node.placement.rotation);
  s->setVisible(node.visible);
  for (auto& c : node.children) {
    switch (c.kind) {
      case SymbolNode::Kind::Art:
        s->addChild(make<SvgPart>(c.art));
        break;
      case SymbolNode::Kind::Part:
        s->addChild(instantiate(c, ""));
        break;
      case SymbolNode::Kind::Look:
        s->addLookInternal(c.look, instantiate(c, ""));
        break;
      case SymbolNode::Kind::Placeholder: {
        Ref<DisplayObject> o = makePlaceholder(c.spec);
        // Set after the factory ran, so the file's id and position replace whatever the factory
        // gave the object.
        o->setName(c.spec.id);
        o->setPosition(c.spec.x, c.spec.y);
        s->addChild(o);
        break;
      }
    }
  }
  // Comes after the loop because the looks have to be added before one is chosen.
  s->gotoLook(1);
  return s;
}

void SymbolLibrary::warnOnce(const std::string& key, const std::string& line) {
  if (warned_.insert(key).second) Log::warn(line);
}

Ref<DisplayObject> SymbolLibrary::makePlaceholder(const PlaceholderSpec& spec) {
  std::string where = spec.symbolName + "#" + spec.id;
  Ref<DisplayObject> o;
  try {
    // A registered factory wins over a symbol file of the same name, and one that returns null
    // does not fall through to the file.
    if (const PlaceholderFn* found = factory_.find(spec)) {
      // A copy: the factory may register or remove factories while it runs.
      PlaceholderFn fn = *found;
      o = fn(spec);
      if (!o) Log::warn("symbols: " + where + ": the factory made nothing");
    } else if (!spec.className.empty() && exists(spec.className)) {
      // An instance of another symbol file.
      o = create(spec.className);
    } else {
      std::string what =
          spec.className.empty() ? "kind '" + spec.kind + "'" : "class '" + spec.className + "'";
      // Keyed by class or kind, not by placeholder: ten placeholders of one missing class give one
      // line until clearCache().
      warnOnce(what, "symbols: " + where + ": nothing registered for " + what +
                         "; an empty container stands in");
    }
  } catch (const std::exception& e) {
    Log::error("symbols: " + where + ": the factory failed: " + e.what());
    o = nullptr;
  } catch (...) {
    Log::error("symbols: " + where + ": the factory failed");
    o = nullptr;
  }
  return o ? o : PlaceholderFactory::emptyPlaceholder(spec);
}

Ref<BitmapData> SymbolLibrary::image(const std::string& name, double scale) {
  Ref<Symbol> s = create(name);
  if (!s) return nullptr;
  return BitmapData::snapshot(*s, scale);
}

}  // namespace platform
