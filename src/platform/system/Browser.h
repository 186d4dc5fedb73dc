#pragma once
// Opens an address in the system browser with xdg-open. Only http, https and file
// addresses are opened; anything else (another scheme, a control character or a space,
// an option-like text) is refused. In headless mode the address is recorded instead.

#include <string>
#include <vector>

namespace platform {

class Browser {
 public:
  // True when the address was handed to the browser (or recorded, headless).
  static bool open(const std::string& url);
  static bool allowed(const std::string& url);

  // Headless: the addresses opened, oldest first.
  static const std::vector<std::string>& opened();
  static void clearOpened();
};

}  // namespace platform
