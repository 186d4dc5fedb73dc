#pragma once
// Clipboard text, held by the device services of the backend that runs the program (the
// desktop's clipboard in a window, one inside the process otherwise).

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
