#pragma once
// The resolved format of one character: every property has a value.

#include <cstdint>
#include <string>

#include "platform/text/TextFormat.h"

namespace platform {

struct CharFormat {
  std::string font = "Lato";
  double size = 12;
  std::uint32_t color = 0x000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TextFormatAlign align = TextFormatAlign::Left;
  double leading = 0;
  double letterSpacing = 0;

  // This format with the set fields of f written over it.
  CharFormat with(const TextFormat& f) const;
  TextFormat toTextFormat() const;
  bool operator==(const CharFormat&) const = default;
};

}  // namespace platform
