#pragma once
// Opens an address in the browser of the device (through the backend's device services).
// Only http, https and file addresses are opened; anything else (another scheme, a control
// character or a space, an option-like text) is refused.
//
// A browser that cannot be started, or whose opener fails after it started (xdg-open
// exits 3 when there is no browser at all), is reported on a later turn of the loop as
// BrowserEvent::OPEN_FAILED on events(), with the address and the reason, so the app can
// offer the address to be opened by hand.

#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace platform {

class Browser {
 public:
  // True when the address was handed to the browser; false when it was refused or could
  // not be handed over (the latter is also raised as OPEN_FAILED).
  static bool open(const std::string& url);
  static bool allowed(const std::string& url);

  // Raises BrowserEvent::OPEN_FAILED (a BrowserEvent) for every address that failed.
  static EventDispatcher& events();

  // The addresses handed to the browser in this run, oldest first.
  static const std::vector<std::string>& opened();
};

}  // namespace platform
