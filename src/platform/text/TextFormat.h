#pragma once
// A set of character and paragraph properties. Unset fields leave the text's own value
// alone when the format is applied, and read back as unset when a range is mixed.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class TextFormatAlign { Left, Center, Right, Justify };

struct TextFormat {
  std::optional<std::string> font;     // face name: "Lato", or "Lato Bold", "Lato Italic", …
  std::optional<double> size;          // pixels (a point is a pixel here)
  std::optional<std::uint32_t> color;  // 0xRRGGBB
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<TextFormatAlign> align;  // paragraph
  std::optional<double> leading;         // paragraph: extra pixels between lines
  std::optional<double> letterSpacing;   // pixels between characters

  TextFormat() = default;
  TextFormat(std::string face, double sizePx, std::uint32_t rgb)
      : font(std::move(face)), size(sizePx), color(rgb) {}

  bool operator==(const TextFormat&) const = default;
};

}  // namespace platform
