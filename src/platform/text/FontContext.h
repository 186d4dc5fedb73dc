#pragma once
// The one Pango font map and context that every text field lays out with, and the font
// description for a character format. Lato (Regular, Bold, Italic, Bold Italic) comes
// from fontconfig; any face that is not installed falls back to it.
//
// Layout uses unhinted metrics and unrounded glyph positions, so a field measures the
// same at every scale and only the drawing follows the device resolution.

#include <pango/pango.h>

#include <string>

#include "platform/text/CharFormat.h"

namespace platform {

class FontContext {
 public:
  static constexpr const char* kDefaultFamily = "Lato";

  static FontContext& instance();
  ~FontContext();
  FontContext(const FontContext&) = delete;
  FontContext& operator=(const FontContext&) = delete;

  PangoContext* context() const { return context_; }
  // A new layout on the shared context (the caller unrefs it).
  PangoLayout* newLayout() const;

  // A face name as used in markup ("Lato Bold Italic") split into family and style.
  struct Face {
    std::string family;  // fontconfig family list, ending with the default family
    bool bold = false;
    bool italic = false;
  };
  static Face resolveFace(const std::string& name);
  // A new description (the caller frees it).
  static PangoFontDescription* describe(const CharFormat& f);

 private:
  friend class Runtime;
  FontContext();
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
};

}  // namespace platform
