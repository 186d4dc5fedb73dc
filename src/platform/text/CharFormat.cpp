/*
 * Converts between a full format and one whose fields may be unset; with() works on a copy, so
 * unset fields keep this format's values.
 */
#include "platform/text/CharFormat.h"

namespace platform {

CharFormat CharFormat::with(const TextFormat& f) const {
  CharFormat r = *this;
  if (f.font) r.font = *f.font;
  // A size of zero or less is ignored and the old size stays.
  if (f.size && *f.size > 0) r.size = *f.size;
  // Keeps the low 24 bits, so 0xFF336699 is stored as 0x336699.
  if (f.color) r.color = *f.color & 0xffffff;
  if (f.bold) r.bold = *f.bold;
  if (f.italic) r.italic = *f.italic;
  if (f.underline) r.underline = *f.underline;
  if (f.align) r.align = *f.align;
  if (f.leading) r.leading = *f.leading;
  if (f.letterSpacing) r.letterSpacing = *f.letterSpacing;
  return r;
}

TextFormat CharFormat::toTextFormat() const {
  TextFormat f(font, size, color);
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.align = align;
  f.leading = leading;
  f.letterSpacing = letterSpacing;
  return f;
}

}  // namespace platform
