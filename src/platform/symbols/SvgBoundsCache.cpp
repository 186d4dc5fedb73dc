/*
 * Remembers the measured boxes of SVG elements, in memory and in one file per table, so they can
 * be reused while nothing that shapes them has changed. The table method hashes the librsvg
 * version, viewport, SVG texts and fonts into a digest, which finds a table already in memory or
 * decides whether the file on disk still applies. Callers look boxes up with find and add missing
 * ones with put; save then writes the table out if anything was put. A stale or damaged file just
 * yields an empty table to fill again.
 */
#include "platform/symbols/SvgBoundsCache.h"

#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/Runtime.h"
#include "platform/system/Files.h"

namespace platform {
namespace {

// 2: boxes of flat elements no longer reach the origin.
constexpr const char* kHeader = "kelvor-svg-bounds 2 ";
// Last line of a complete file; read rejects a text that does not end with it.
constexpr const char* kEnd = "end\n";

std::string hex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Writes the double's 64 bits as 16 hex digits, highest byte first, so 1.0 becomes
// 3ff0000000000000. The value comes back bit for bit, with no decimal rounding, and the fixed
// width lets read find each number by its offset.
std::string bitsOf(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (56 - 8 * i));
  return hex(b, 8);
}

// The inverse of bitsOf. It takes exactly 16 lowercase hex digits, so a shifted or damaged column
// gives nullopt instead of a wrong number.
std::optional<double> doubleOf(std::string_view s) {
  if (s.size() != 16) return std::nullopt;
  std::uint64_t u = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    u = u << 4 | static_cast<std::uint64_t>(d);
  }
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// What librsvg would read besides the text: anything an href or url() names that is not
// an element of the file itself or inline data, external entities, style imports.
bool readsOtherFiles(const std::string& text) {
  // Skips blanks and quotes, so url('#a') is judged by its '#'. At the very end of the text the
  // comparisons see an empty piece and give false, which counts as reading another file.
  auto local = [&](size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\'' || text[at] == '"')) ++at;
    return text.compare(at, 1, "#") == 0 || text.compare(at, 5, "data:") == 0;
  };
  for (const char* marker : {"href=\"", "href='", "url("}) {
    size_t n = std::strlen(marker);
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + n))
      if (!local(at + n)) return true;
  }
  return text.find("@import") != std::string::npos || text.find("<!ENTITY") != std::string::npos;
}

// A loose search, where ":text" catches prefixed elements such as <svg:text. A false hit only ties
// the digest to fonts that do not matter.
bool setsText(const std::string& text) {
  return text.find("<text") != std::string::npos || text.find(":text") != std::string::npos;
}

// The family lists the text names in font-family attributes and declarations.
std::set<std::string> familiesIn(const std::string& text) {
  std::set<std::string> out;
  const std::string marker = "font-family";
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    size_t p = at + marker.size();
    std::string ends;
    if (text.compare(p, 2, "=\"") == 0) {
      ends = "\"";
      p += 2;
    } else if (text.compare(p, 2, "='") == 0) {
      ends = "'";
      p += 2;
    } else {
      while (p < text.size() && text[p] == ' ') ++p;
      // The word appears without a value after it, so there is no family to take; the search goes
      // on.
      if (p >= text.size() || text[p] != ':') continue;
      ++p;
      // A declaration has no closing quote of its own, so it runs to a semicolon, brace, double
      // quote or tag. Single quotes may surround a name and are dropped below: font-family:'Lato';
      // gives Lato.
      ends = ";\"}<";
    }
    size_t e = text.find_first_of(ends, p);
    if (e == std::string::npos) e = text.size();
    std::string family;
    for (char c : text.substr(p, e - p))
      if (c != '\'' && c != '"') family += c;
    out.insert(family);
  }
  return out;
}

// The faces Pango picks for a family list, in the weights and slants text is usually set
// in, each with the font's own header (its revision and checksum).
std::string facesFor(PangoFontMap* map, PangoContext* ctx, const std::string& family) {
  std::string out = family + "\n";
  for (PangoWeight w : {PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_BOLD})
    for (PangoStyle st : {PANGO_STYLE_NORMAL, PANGO_STYLE_ITALIC}) {
      PangoFontDescription* d = pango_font_description_new();
      if (!family.empty()) pango_font_description_set_family(d, family.c_str());
      pango_font_description_set_weight(d, w);
      pango_font_description_set_style(d, st);
      pango_font_description_set_absolute_size(d, 12 * PANGO_SCALE);
      PangoFont* font = pango_font_map_load_font(map, ctx, d);
      pango_font_description_free(d);
      if (!font) continue;
      PangoFontDescription* got = pango_font_describe(font);
      char* name = pango_font_description_to_string(got);
      out += name;
      g_free(name);
      pango_font_description_free(got);
      if (hb_font_t* hb = pango_font_get_hb_font(font)) {
        // The blob is a reference of our own and is destroyed below; the HarfBuzz font belongs to
        // the Pango font and must not be freed here.
        hb_blob_t* head = hb_face_reference_table(hb_font_get_face(hb), HB_TAG('h', 'e', 'a', 'd'));
        unsigned int n = 0;
        const char* data = hb_blob_get_data(head, &n);
        out += hex(reinterpret_cast<const unsigned char*>(data), n);
        hb_blob_destroy(head);
      }
      out += "\n";
      g_object_unref(font);
    }
  return out;
}

}  // namespace

SvgBoundsCache& SvgBoundsCache::instance() {
  return Runtime::current().get<SvgBoundsCache>();
}

// Null means the key has no entry; a pointer to an empty optional means it was measured and has no
// box. Callers must keep the two apart, or they measure such elements again.
const std::optional<Rect>* SvgBoundsCache::Table::find(const std::string& key) const {
  auto it = boxes_.find(key);
  return it == boxes_.end() ? nullptr : &it->second;
}

void SvgBoundsCache::Table::put(const std::string& key, const std::optional<Rect>& box) {
  boxes_[key] = box;
  dirty_ = true;
}

// A folder that was set wins over the default, even an empty one, which leaves tables without a
// file so that they live in memory only.
std::string SvgBoundsCache::folder() const {
  if (folder_) return *folder_;
  return Files::cacheDir() + "/" + kFolderName;
}

// Describes the fonts that could affect these texts, for the digest. Without text elements the
// result is empty, so such files skip the font listing and keep their boxes when fonts are
// installed or removed.
std::string SvgBoundsCache::fontPrint(const std::vector<std::string>& texts) {
  if (std::none_of(texts.begin(), texts.end(), setsText)) return {};
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* ctx = pango_font_map_create_context(map);
  // Installing or removing any font may change what a family falls back to.
  if (!installedFaces_) {
    std::string faces;
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(map, &families, &n);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      PangoFontFace** list = nullptr;
      int m = 0;
      pango_font_family_list_faces(families[i], &list, &m);
      for (int j = 0; j < m; ++j) {
        PangoFontDescription* d = pango_font_face_describe(list[j]);
        char* s = pango_font_description_to_string(d);
        names.push_back(s);
        g_free(s);
        pango_font_description_free(d);
      }
      g_free(list);
    }
    // Frees only the array; the families in it belong to the font map.
    g_free(families);
    // Sorted, so the order in which Pango lists the faces cannot change the digest.
    std::sort(names.begin(), names.end());
    for (auto& s : names) faces += s + "\n";
    installedFaces_ = faces;
  }
  // The set drops repeated families and fixes their order, so the digest does not depend on where
  // the texts name them.
  std::set<std::string> families = {""};  // the default, for text that names none
  for (auto& t : texts) families.merge(familiesIn(t));
  std::string out = *installedFaces_;
  for (auto& f : families) {
    auto it = fontPrints_.find(f);
    if (it == fontPrints_.end()) it = fontPrints_.emplace(f, facesFor(map, ctx, f)).first;
    out += it->second;
  }
  g_object_unref(ctx);
  return out;
}

// Null means that these texts cannot be cached. Calls with the same digest share one table, and
// the name is not part of the digest, so the first call's name decides the file.
std::shared_ptr<SvgBoundsCache::Table> SvgBoundsCache::table(const std::string& name,
                                                             const std::vector<std::string>& texts,
                                                             const Rect& viewport) {
  if (std::any_of(texts.begin(), texts.end(), readsOtherFiles)) return nullptr;
  if (sodium_init() < 0) return nullptr;
  crypto_generichash_state st;
  crypto_generichash_init(&st, nullptr, 0, crypto_generichash_BYTES);
  // The length in front keeps the pieces apart: "ab" and "c" hash as 2:ab1:c, "a" and "bc" as
  // 1:a2:bc. Without it both would give the same digest.
  auto add = [&st](const std::string& s) {
    std::string n = std::to_string(s.size()) + ":";
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(n.data()), n.size());
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(s.data()), s.size());
  };
  add(std::to_string(rsvg_major_version) + "." + std::to_string(rsvg_minor_version) + "." +
      std::to_string(rsvg_micro_version));
  add(bitsOf(viewport.x) + bitsOf(viewport.y) + bitsOf(viewport.width) + bitsOf(viewport.height));
  for (auto& t : texts) add(t);
  add(fontPrint(texts));
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash_final(&st, digest, sizeof digest);
  std::string key = hex(digest, sizeof digest);

  auto it = tables_.find(key);
  if (it != tables_.end()) return it->second;
  auto t = std::make_shared<Table>();
  t->digest_ = key;
  std::string dir = folder();
  if (!dir.empty())
    if (auto path = Files::childPath(dir, name + ".bounds")) t->file_ = *path;
  read(*t);
  // Kept even when read found nothing usable, so the file is tried once per digest and later
  // callers share the boxes put meanwhile.
  tables_[key] = t;
  return t;
}

void SvgBoundsCache::read(Table& t) const {
  if (t.file_.empty()) return;
  auto text = Files::readText(t.file_);
  if (!text) return;
  std::string_view rest = *text;
  size_t endLen = std::strlen(kEnd);
  if (rest.size() < endLen || rest.substr(rest.size() - endLen) != kEnd) return;  // cut short
  rest.remove_suffix(endLen);
  auto line = [&rest]() {
    size_t e = rest.find('\n');
    std::string_view l = rest.substr(0, e);
    rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 1);
    return l;
  };
  // Another version of the file (or another loader) measured it: not these boxes.
  if (line() != kHeader + t.digest_) return;
  // Lines are parsed into a separate map that moves into the table only at the end, so a bad line
  // halfway leaves no partial set of boxes.
  std::unordered_map<std::string, std::optional<Rect>> boxes;
  while (!rest.empty()) {
    std::string_view l = line();
    // A dash marks an element measured as having no box. It cannot be confused with a box line,
    // which starts with a hex digit.
    if (l.size() > 2 && l.substr(0, 2) == "- ") {
      boxes[std::string(l.substr(2))] = std::nullopt;
      continue;
    }
    double v[4];
    // Four numbers of 16 digits, each followed by a blank, take 4 * 17 = 68 characters, starting
    // at 0, 17, 34 and 51. The key is the rest of the line, so it may hold blanks but not be
    // empty.
    bool ok = l.size() > 68;
    for (int i = 0; ok && i < 4; ++i) {
      auto d = doubleOf(l.substr(i * 17, 16));
      ok = d && l[i * 17 + 16] == ' ';
      if (ok) v[i] = *d;
    }
    if (!ok) return;  // damaged: measure again and write it anew
    boxes[std::string(l.substr(68))] = Rect{v[0], v[1], v[2], v[3]};
  }
  t.boxes_ = std::move(boxes);
}

void SvgBoundsCache::save(Table& t) {
  if (!t.dirty_ || t.file_.empty()) return;
  // Cleared before writing, so after a failed write the next put is what makes save try again.
  t.dirty_ = false;
  std::string out = kHeader + t.digest_ + "\n";
  // Ordered by key, so the same boxes give the same bytes whatever the hash map's order.
  std::map<std::string, std::optional<Rect>> sorted(t.boxes_.begin(), t.boxes_.end());
  for (auto& [key, box] : sorted) {
    if (key.find_first_of("\r\n") != std::string::npos) continue;  // measured each time
    if (box)
      out += bitsOf(box->x) + " " + bitsOf(box->y) + " " + bitsOf(box->width) + " " +
             bitsOf(box->height) + " " + key + "\n";
    else
      out += "- " + key + "\n";
  }
  out += kEnd;
  // Replaced by a rename, so a reader never sees half a file; not synced to the disk, as
  // a file lost in a crash only costs measuring again, and one cut short lacks its end
  // line and is not read.
  std::string folder = std::filesystem::path(t.file_).parent_path().string();
  if (!Files::createFolder(folder)) return;
  // The process number keeps two programs from writing into one temporary file. It sits beside the
  // target because rename cannot cross file systems.
  std::string tmp = t.file_ + "." + std::to_string(getpid()) + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  size_t done = 0;
  // One write may take only part of the data, so the loop goes on from done; an error other than
  // an interruption leaves done short.
  while (done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close comes first in the condition so that it runs even after a short write. On failure the
  // temporary file is removed and the previous file stays as it was.
  bool ok = ::close(fd) == 0 && done == out.size();
  if (!ok || std::rename(tmp.c_str(), t.file_.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace platform
