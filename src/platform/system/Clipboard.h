#pragma once
// Clipboard text: the desktop's clipboard through SDL while SDL's video is up, otherwise
// (and in headless mode) a clipboard inside this process.

#include <optional>
#include <string>

namespace platform {

class Clipboard {
 public:
  static void setText(const std::string& text);
  // nullopt when the clipboard holds no text.
  static std::optional<std::string> text();
  static bool hasText() { return text().has_value(); }
};

}  // namespace platform
