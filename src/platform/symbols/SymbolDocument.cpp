#include "platform/symbols/SymbolDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/symbols/SvgBoundsCache.h"
#include "platform/symbols/SvgTransform.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

using Kind = SymbolNode::Kind;

// Deepest element nesting the loader accepts; real art stays far below it.
constexpr int kMaxNesting = 200;

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The element's SVG name; "" for elements of other vocabularies (editor metadata).
std::string localName(const pugi::xml_node& n) {
  std::string_view name = n.name();
  if (name.substr(0, 4) == "svg:") name.remove_prefix(4);
  if (name.find(':') != std::string_view::npos) return {};
  return std::string(name);
}

bool holdsUse(const pugi::xml_node& el) {
  if (localName(el) == "use") return true;
  for (auto c : el.children())
    if (c.type() == pugi::node_element && holdsUse(c)) return true;
  return false;
}

bool isRenderable(const std::string& name) {
  static const std::unordered_set<std::string> kinds = {
      "g",        "a",       "path", "rect",  "circle", "ellipse", "line",
      "polyline", "polygon", "text", "image", "use",    "svg",     "switch"};
  return kinds.count(name) != 0;
}

// Groups whose children the loader looks into for parts and placeholders.
bool isTraversable(const std::string& name) {
  return name == "g" || name == "a";
}

// look1, look2, ...: the number, else 0.
int lookNumber(std::string_view id) {
  if (id.size() < 5 || id.size() > 8 || id.substr(0, 4) != "look") return 0;
  int n = 0;
  for (char c : id.substr(4)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Style declarations "a:b;c:d" without the display ones.
std::string styleWithout(std::string_view style, const std::string& property, bool* found,
                         std::string* foundValue) {
  std::string out;
  size_t start = 0;
  while (start <= style.size()) {
    size_t end = style.find(';', start);
    if (end == std::string_view::npos) end = style.size();
    std::string decl = trim(style.substr(start, end - start));
    start = end + 1;
    if (decl.empty()) continue;
    size_t colon = decl.find(':');
    if (colon != std::string::npos && lower(trim(decl.substr(0, colon))) == property) {
      if (found) *found = true;
      if (foundValue) *foundValue = lower(trim(decl.substr(colon + 1)));
      continue;
    }
    out += decl;
    out += ';';
  }
  return out;
}

bool isDisplayNone(const pugi::xml_node& el) {
  bool hidden = lower(trim(el.attribute("display").value())) == "none";
  bool found = false;
  std::string value;
  styleWithout(el.attribute("style").value(), "display", &found, &value);
  if (found) hidden = value.rfind("none", 0) == 0;
  return hidden;
}

void forceDisplay(pugi::xml_node el, const char* value) {
  el.remove_attribute("display");
  std::string style = styleWithout(el.attribute("style").value(), "display", nullptr, nullptr);
  style += "display:";
  style += value;
  style += " !important";
  if (!el.attribute("style")) el.append_attribute("style");
  el.attribute("style").set_value(style.c_str());
}

double lengthAttr(const pugi::xml_node& el, const char* name) {
  auto v = SvgTransform::parseLength(el.attribute(name).value());
  return v ? *v : 0;
}

// The element's box in its own user space, for placing what stands in for it.
Rect elementBox(const pugi::xml_node& el, const std::string& name) {
  if (name == "circle") {
    double r = lengthAttr(el, "r");
    return {lengthAttr(el, "cx") - r, lengthAttr(el, "cy") - r, 2 * r, 2 * r};
  }
  if (name == "ellipse") {
    double rx = lengthAttr(el, "rx"), ry = lengthAttr(el, "ry");
    return {lengthAttr(el, "cx") - rx, lengthAttr(el, "cy") - ry, 2 * rx, 2 * ry};
  }
  if (name == "line") {
    double x1 = lengthAttr(el, "x1"), y1 = lengthAttr(el, "y1");
    double x2 = lengthAttr(el, "x2"), y2 = lengthAttr(el, "y2");
    return {std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)};
  }
  return {lengthAttr(el, "x"), lengthAttr(el, "y"), std::max(0.0, lengthAttr(el, "width")),
          std::max(0.0, lengthAttr(el, "height"))};
}

void collectText(const pugi::xml_node& n, std::string& out) {
  for (auto c : n.children()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
      out += c.value();
    else if (c.type() == pugi::node_element)
      collectText(c, out);
  }
}

Rect snapRect(const Rect& r) {
  return {SvgTransform::snap(r.x), SvgTransform::snap(r.y), SvgTransform::snap(r.width),
          SvgTransform::snap(r.height)};
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

// A node of the first pass, before librsvg has measured anything.
struct ScanNode {
  Kind kind = Kind::Part;
  std::string name;
  int look = 0;
  std::string renderId;    // part: the element, for its box
  pugi::xml_node element;  // part: the element
  Matrix ctm;              // part: its own user space; placeholder: the element's
  bool hasTransform = false;
  bool hiddenInSource = false;
  std::string origin;                    // data-kv-origin
  std::vector<std::string> runIds;       // art
  std::vector<pugi::xml_node> runNodes;  // art: the elements of runIds
  std::vector<Matrix> runSpaces;         // art: the user space each one is measured in
  Rect box;                              // placeholder, in its own user space
  PlaceholderSpec spec;
  std::vector<ScanNode> children;
};

class Loader {
 public:
  Loader(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

  // Fills root, docRect and handle; false (and a log line) when the file is unusable.
  bool run(const std::string& text, SymbolNode& root, Rect& docRect, Ref<SvgHandle>& handle);

 private:
  enum class Role { None, Part, Look, Placeholder };
  Role roleOf(const pugi::xml_node& el) const;
  bool holdsSpecial(const pugi::xml_node& el);
  std::string ensureId(pugi::xml_node el);
  // Counts ids; false when elements nest deeper than kMaxNesting.
  bool countIds(const pugi::xml_node& el, int depth = 0);
  Matrix transformOf(const pugi::xml_node& el, bool* has = nullptr);
  void scanPart(pugi::xml_node el, const Matrix& parentCtm, Role role, ScanNode& out);
  void scanChildren(pugi::xml_node el, const Matrix& ctm, ScanNode& part, int& openArt);
  void scanPlaceholder(pugi::xml_node el, const Matrix& parentCtm, ScanNode& out);
  void finishPart(const ScanNode& s, const Matrix& parentToDoc, SymbolNode& out);
  bool finishChild(const ScanNode& s, const Matrix& partToDoc, SymbolNode& out);
  // Notes a part or unnamed group whose transform leads to parts (see inkIn).
  void noteSpace(pugi::xml_node el, const Matrix& m);
  // The ink box of el (whose id is id), in the space docToTarget maps the file's user
  // space to. space is el's measuring space (the one it sits in; for a part itself, its
  // own) mapped to the file's user space.
  std::optional<Rect> inkIn(const pugi::xml_node& el, const std::string& id, const Matrix& space,
                            const Matrix& docToTarget);
  // librsvg's ink box of the element with that id in the file's user space, as drawn or
  // in the copy without the turns (unturned); false when that copy is unusable.
  bool measure(bool unturned, const std::string& id, std::optional<Rect>& box);
  void warn(const std::string& line) { Log::warn("symbols: " + path_ + ": " + line); }

  std::string name_, path_;
  std::unordered_map<std::string, int> idCount_;
  std::unordered_map<const void*, bool> special_;
  int nextId_ = 0;
  Ref<SvgHandle> handle_;
  // librsvg measures a rotated element by the box around its turned box, level by level,
  // which far outgrows the art. When a part or a group leading to parts turns, the file
  // is measured a second time with those transforms taken out, so every part's art is
  // measured in its own unturned space.
  std::vector<pugi::xml_node> spaceElements_;
  bool turnedSpace_ = false;
  // The copy is only parsed when a box is not in the cache.
  std::string unturnedText_;
  Ref<SvgHandle> measure_;
  bool measureParsed_ = false;
  Rect viewport_;
  std::shared_ptr<SvgBoundsCache::Table> boxes_;
};

Loader::Role Loader::roleOf(const pugi::xml_node& el) const {
  if (auto kv = el.attribute("data-kv")) {
    if (lower(trim(kv.value())) == "part")
      return isRenderable(localName(el)) ? Role::Part : Role::None;
    return Role::Placeholder;
  }
  if (localName(el) != "g") return Role::None;
  std::string_view id = el.attribute("id").value();
  if (id.empty()) return Role::None;
  return lookNumber(id) > 0 ? Role::Look : Role::Part;
}

bool Loader::holdsSpecial(const pugi::xml_node& el) {
  auto it = special_.find(el.internal_object());
  if (it != special_.end()) return it->second;
  bool found = false;
  for (auto c : el.children()) {
    if (c.type() != pugi::node_element) continue;
    if (roleOf(c) != Role::None || (isTraversable(localName(c)) && holdsSpecial(c))) {
      found = true;
      break;
    }
  }
  special_[el.internal_object()] = found;
  return found;
}

bool Loader::countIds(const pugi::xml_node& el, int depth) {
  if (depth > kMaxNesting) return false;
  if (auto id = el.attribute("id")) idCount_[id.value()]++;
  for (auto c : el.children())
    if (c.type() == pugi::node_element && !countIds(c, depth + 1)) return false;
  return true;
}

std::string Loader::ensureId(pugi::xml_node el) {
  std::string id = el.attribute("id").value();
  if (!id.empty() && idCount_[id] == 1) return id;
  // Missing or shared: librsvg could not tell the elements apart, so give it one.
  do {
    id = "kv-part-" + std::to_string(++nextId_);
  } while (idCount_.count(id));
  idCount_[id] = 1;
  if (!el.attribute("id")) el.append_attribute("id");
  el.attribute("id").set_value(id.c_str());
  return id;
}

void Loader::noteSpace(pugi::xml_node el, const Matrix& m) {
  if (!el.attribute("transform")) return;
  spaceElements_.push_back(el);
  if (m.b != 0 || m.c != 0) turnedSpace_ = true;
}

bool Loader::measure(bool unturned, const std::string& id, std::optional<Rect>& box) {
  std::string key = (unturned ? "u" : "a") + id;
  if (boxes_)
    if (const std::optional<Rect>* known = boxes_->find(key)) {
      box = *known;
      return true;
    }
  if (unturned && !measureParsed_) {
    measureParsed_ = true;
    // Without it the boxes are librsvg's own: too large, but the art is still whole.
    measure_ = SvgHandle::fromData(unturnedText_, path_, viewport_);
  }
  SvgHandle* h = unturned ? measure_.get() : handle_.get();
  if (!h) return false;
  box = h->inkBounds(id);
  if (boxes_) boxes_->put(key, box);
  return true;
}

std::optional<Rect> Loader::inkIn(const pugi::xml_node& el, const std::string& id,
                                  const Matrix& space, const Matrix& docToTarget) {
  std::optional<Rect> b;
  // A <use> may show an element whose transform the second measure took out.
  if (turnedSpace_ && !holdsUse(el) && measure(true, id, b))
    return b ? std::optional<Rect>((docToTarget * space).apply(*b)) : std::nullopt;
  measure(false, id, b);
  return b ? std::optional<Rect>(docToTarget.apply(*b)) : std::nullopt;
}

Matrix Loader::transformOf(const pugi::xml_node& el, bool* has) {
  auto attr = el.attribute("transform");
  if (has) *has = false;
  if (!attr) return {};
  auto m = SvgTransform::parse(attr.value());
  if (!m) {
    warn(std::string("ignoring transform \"") + attr.value() + "\"");
    return {};
  }
  if (has) *has = true;
  return *m;
}

void Loader::scanPart(pugi::xml_node el, const Matrix& parentCtm, Role role, ScanNode& out) {
  out.kind = role == Role::Look ? Kind::Look : Kind::Part;
  out.name = el.attribute("id").value();
  out.look = lookNumber(out.name);
  Matrix own = transformOf(el, &out.hasTransform);
  out.ctm = parentCtm * own;
  noteSpace(el, own);
  out.origin = trim(el.attribute("data-kv-origin").value());
  out.hiddenInSource = isDisplayNone(el);
  forceDisplay(el, "inline");
  out.renderId = ensureId(el);
  out.element = el;
  if (isTraversable(localName(el)) && holdsSpecial(el)) {
    int openArt = -1;
    scanChildren(el, out.ctm, out, openArt);
  } else {
    ScanNode art;
    art.kind = Kind::Art;
    art.runIds.push_back(out.renderId);
    art.runNodes.push_back(el);
    art.runSpaces.push_back(out.ctm);
    out.children.push_back(std::move(art));
  }
}

void Loader::scanPlaceholder(pugi::xml_node el, const Matrix& parentCtm, ScanNode& out) {
  out.kind = Kind::Placeholder;
  std::string name = localName(el);
  out.ctm = parentCtm * transformOf(el);
  out.box = elementBox(el, name);
  PlaceholderSpec& spec = out.spec;
  spec.id = el.attribute("id").value();
  spec.kind = trim(el.attribute("data-kv").value());
  spec.symbolName = name_;
  for (auto a : el.attributes()) {
    std::string_view n = a.name();
    if (n.size() > 8 && n.substr(0, 8) == "data-kv-")
      spec.attributes[std::string(n.substr(8))] = a.value();
  }
  spec.className = spec.attr("class");
  if (!spec.attributes.count("text")) {
    std::string text;
    collectText(el, text);
    if (!trim(text).empty()) spec.attributes["text"] = text;
  }
  if (spec.id.empty()) warn("a data-kv=\"" + spec.kind + "\" placeholder has no id");
  if (isRenderable(name)) forceDisplay(el, "none");
}

void Loader::scanChildren(pugi::xml_node el, const Matrix& ctm, ScanNode& part, int& openArt) {
  for (auto c : el.children()) {
    if (c.type() != pugi::node_element) continue;
    Role role = roleOf(c);
    if (role == Role::Part || role == Role::Look) {
      openArt = -1;
      ScanNode child;
      scanPart(c, ctm, role, child);
      part.children.push_back(std::move(child));
      continue;
    }
    if (role == Role::Placeholder) {
      openArt = -1;
      ScanNode child;
      scanPlaceholder(c, ctm, child);
      part.children.push_back(std::move(child));
      continue;
    }
    std::string name = localName(c);
    if (!isRenderable(name)) continue;
    if (isTraversable(name) && holdsSpecial(c)) {
      // An unnamed group around named pieces: its art joins the enclosing part's runs.
      Matrix own = transformOf(c);
      noteSpace(c, own);
      scanChildren(c, ctm * own, part, openArt);
      continue;
    }
    if (openArt < 0) {
      ScanNode art;
      art.kind = Kind::Art;
      part.children.push_back(std::move(art));
      openArt = static_cast<int>(part.children.size()) - 1;
    }
    part.children[openArt].runIds.push_back(ensureId(c));
    part.children[openArt].runNodes.push_back(c);
    part.children[openArt].runSpaces.push_back(ctm);
  }
}

// Children of a part whose local space maps to the file's user space by partToDoc.
bool Loader::finishChild(const ScanNode& s, const Matrix& partToDoc, SymbolNode& out) {
  out.kind = s.kind;
  out.name = s.name;
  Matrix docToPart = partToDoc.inverted();
  switch (s.kind) {
    case Kind::Art: {
      std::optional<Rect> ink;
      for (size_t i = 0; i < s.runIds.size(); ++i)
        if (auto b = inkIn(s.runNodes[i], s.runIds[i], s.runSpaces[i], docToPart))
          ink = ink ? ink->united(*b) : *b;
      if (!ink) return false;  // nothing to draw
      Rect local = snapRect(*ink);
      out.art = make<SvgArt>(handle_, s.runIds, partToDoc, local);
      return true;
    }
    case Kind::Placeholder: {
      out.name = s.spec.id;
      out.spec = s.spec;
      Rect r = snapRect((docToPart * s.ctm).apply(s.box));
      out.spec.x = r.x;
      out.spec.y = r.y;
      out.spec.width = r.width;
      out.spec.height = r.height;
      return true;
    }
    case Kind::Part:
    case Kind::Look:
      finishPart(s, partToDoc, out);
      return true;
  }
  return false;
}

void Loader::finishPart(const ScanNode& s, const Matrix& parentToDoc, SymbolNode& out) {
  out.kind = s.kind;
  out.name = s.name;
  out.look = s.look;
  out.visible = !s.hiddenInSource;
  // The part's origin, in its own user space.
  Point origin;
  std::optional<Rect> ink = inkIn(s.element, s.renderId, s.ctm, s.ctm.inverted());
  double xy[2];
  if (s.origin == "center" && ink) {
    origin = {ink->x + ink->width / 2, ink->y + ink->height / 2};
  } else if (!s.origin.empty() && s.origin != "center" &&
             SvgTransform::parseNumbers(s.origin, xy, 2)) {
    origin = {xy[0], xy[1]};
  } else if (!s.hasTransform && ink) {
    // Untransformed groups are placed by the top-left of what they draw, so code that
    // positions or stretches them works on the visible box: the corner of the box that
    // shows top-left in the file (the one nearest its top-left when the part is turned).
    Point corners[4] = {{ink->x, ink->y},
                        {ink->right(), ink->y},
                        {ink->x, ink->bottom()},
                        {ink->right(), ink->bottom()}};
    double best = 0;
    for (int i = 0; i < 4; ++i) {
      Point p = s.ctm.apply(corners[i]);
      if (i == 0 || p.x + p.y < best - 1e-9) {
        best = p.x + p.y;
        origin = corners[i];
      }
    }
  }
  Matrix wanted = s.ctm * Matrix{1, 0, 0, 1, origin.x, origin.y};
  out.placement = SvgTransform::decompose(parentToDoc.inverted() * wanted);
  // The container can only carry position, scale and rotation; the art is drawn through
  // what it really carries, so a skew in the file still shows as drawn.
  Matrix partToDoc = parentToDoc * SvgTransform::compose(out.placement);
  for (auto& c : s.children) {
    SymbolNode child;
    if (finishChild(c, partToDoc, child)) out.children.push_back(std::move(child));
  }
}

bool Loader::run(const std::string& text, SymbolNode& root, Rect& docRect, Ref<SvgHandle>& handle) {
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(text.data(), text.size(),
                                pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype);
  if (!parsed) {
    warn(std::string("not readable as XML (") + parsed.description() + " at byte " +
         std::to_string(parsed.offset) + ")");
    return false;
  }
  pugi::xml_node svg = doc.document_element();
  if (localName(svg) != "svg") {
    warn("the root element is not <svg>");
    return false;
  }
  // Everything after this walks the tree recursively, so depth is checked first.
  if (!countIds(svg)) {
    warn("elements nest more than " + std::to_string(kMaxNesting) + " deep");
    return false;
  }

  // One user unit is one local unit: the viewport given to librsvg is the viewBox.
  double vb[4];
  Rect viewport{0, 0, 100, 100};
  if (SvgTransform::parseNumbers(svg.attribute("viewBox").value(), vb, 4) && vb[2] > 0 &&
      vb[3] > 0) {
    docRect = {vb[0], vb[1], vb[2], vb[3]};
    viewport = docRect;
  } else {
    auto w = SvgTransform::parseLength(svg.attribute("width").value());
    auto h = SvgTransform::parseLength(svg.attribute("height").value());
    if (w && h && *w > 0 && *h > 0) {
      docRect = {0, 0, *w, *h};
      viewport = docRect;
    }
  }

  ScanNode top;
  top.kind = Kind::Part;
  int openArt = -1;
  scanChildren(svg, Matrix(), top, openArt);

  StringWriter writer;
  doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  handle_ = SvgHandle::fromData(writer.out, path_, viewport);
  if (!handle_) return false;
  handle = handle_;
  viewport_ = viewport;
  std::vector<std::string> texts{std::move(writer.out)};
  if (turnedSpace_) {
    for (auto& el : spaceElements_) el.remove_attribute("transform");
    StringWriter untransformed;
    doc.save(untransformed, "", pugi::format_raw, pugi::encoding_utf8);
    unturnedText_ = untransformed.out;
    texts.push_back(std::move(untransformed.out));
  }
  SvgBoundsCache& cache = SvgBoundsCache::instance();
  boxes_ = cache.table(name_, texts, viewport);

  root.kind = Kind::Part;
  for (auto& c : top.children) {
    SymbolNode child;
    if (finishChild(c, Matrix(), child)) root.children.push_back(std::move(child));
  }
  if (boxes_) cache.save(*boxes_);
  return true;
}

}  // namespace

Ref<SymbolDocument> SymbolDocument::fromText(const std::string& name, const std::string& svg,
                                             const std::string& basePath) {
  Ref<SymbolDocument> d = Ref<SymbolDocument>::adopt(new SymbolDocument());
  d->name_ = name;
  Loader loader(name, basePath);
  if (!loader.run(svg, d->root_, d->documentRect_, d->handle_)) return nullptr;
  return d;
}

Ref<SymbolDocument> SymbolDocument::load(const std::string& name, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::warn("symbols: no symbol '" + name + "' (" + path + " cannot be read)");
    return nullptr;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || static_cast<size_t>(size) > kMaxFileBytes) {
    Log::warn("symbols: " + path + " is too large to load");
    return nullptr;
  }
  in.seekg(0);
  std::string text(static_cast<size_t>(size), '\0');
  if (!in.read(text.data(), size)) {
    Log::warn("symbols: " + path + " could not be read whole");
    return nullptr;
  }
  return fromText(name, text, path);
}

}  // namespace platform
