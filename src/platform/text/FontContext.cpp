/*
 * Sets up the shared Pango context and turns character formats into font descriptions.
 * resolveFace() peels style words off a face name and leaves a family list; describe() joins that
 * result with the format's own bold and italic flags and its size. The font map and context live
 * as long as the FontContext, and layouts from newLayout() are created on that context.
 */
#include "platform/text/FontContext.h"
#include "platform/core/Runtime.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {
namespace {

// word must be lower case, since only s is lowered. The word has to stand alone or follow a space
// or hyphen, so "SemiBold" does not end with "bold". cut is written only on success and is the
// index where the word starts.
bool endsWithWord(const std::string& s, const char* word, std::size_t& cut) {
  std::size_t n = std::char_traits<char>::length(word);
  if (s.size() < n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + k])) != word[k]) return false;
  if (s.size() > n && s[s.size() - n - 1] != ' ' && s[s.size() - n - 1] != '-') return false;
  cut = s.size() - n;
  return true;
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '-' || s.back() == ',')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

}  // namespace

FontContext& FontContext::instance() { return Runtime::current().get<FontContext>(); }

FontContext::FontContext() {
  fontMap_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(fontMap_);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context_, opts);
  cairo_font_options_destroy(opts);
  pango_context_set_round_glyph_positions(context_, FALSE);
}

FontContext::~FontContext() {
  g_object_unref(context_);
  g_object_unref(fontMap_);
}

PangoLayout* FontContext::newLayout() const {
  return pango_layout_new(context_);
}

FontContext::Face FontContext::resolveFace(const std::string& name) {
  Face face;
  // "Open Sans Bold Italic" loses "Italic", then "Bold", and gives the family list "Open
  // Sans,Lato" with both flags set. Each successful pass shortens rest, so the loop ends.
  std::string rest = trim(name);
  // Style words at the end of the name, in any order ("Lato Bold Italic", "Lato Italic Bold").
  for (bool changed = true; changed;) {
    changed = false;
    std::size_t cut;
    if (endsWithWord(rest, "bold", cut)) {
      face.bold = changed = true;
    } else if (endsWithWord(rest, "italic", cut) || endsWithWord(rest, "oblique", cut)) {
      face.italic = changed = true;
    } else if (endsWithWord(rest, "regular", cut)) {
      changed = true;
    }
    if (changed) rest = trim(rest.substr(0, cut));
  }
  std::string lowerRest = rest;
  std::transform(lowerRest.begin(), lowerRest.end(), lowerRest.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (rest.empty() || lowerRest == "lato")
    face.family = kDefaultFamily;
  else
    face.family = rest + "," + kDefaultFamily;
  return face;
}

PangoFontDescription* FontContext::describe(const CharFormat& f) {
  Face face = resolveFace(f.font);
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, face.family.c_str());
  pango_font_description_set_weight(
      d, (f.bold || face.bold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      d, (f.italic || face.italic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The size is kept within 1 to 2000 and given as an absolute size, so no points-to-pixels
  // conversion applies: 12 becomes 12 * 1024 Pango units.
  double px = std::clamp(f.size, 1.0, 2000.0);
  pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
  return d;
}

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// fontconfig (2.14, Debian 12) loses a few strings of its own configuration while it
// parses it the first time; that is not ours to free, so leak checking skips it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
