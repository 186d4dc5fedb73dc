/*
 * Checks an address, hands it to the device services and reports failures as events. open()
 * returns at once with what is known by then; an immediate failure is posted to the loop and a
 * later one arrives through the callback, and both end in raiseFailure(). The dispatcher and the
 * list of opened addresses belong to the current Runtime.
 */
#include "platform/system/Browser.h"

#include <strings.h>

#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/system/BrowserEvent.h"
#include "platform/system/DeviceServices.h"
#include "platform/system/Files.h"

namespace platform {
namespace {

struct BrowserState {
  Ref<EventDispatcher> events = make<EventDispatcher>();
  std::vector<std::string> opened;
};
BrowserState& state() {
  return Runtime::current().get<BrowserState>();
}

// For the log: control characters shown as escapes, so an address cannot forge lines.
std::string printable(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; an escape byte 0x1B comes
    // out as \x1B.
    if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t n = std::char_traits<char>::length(prefix);
  return s.size() > n && strncasecmp(s.c_str(), prefix, n) == 0;
}

// On the app thread; a runtime that is ending has nobody left to tell.
void raiseFailure(const std::string& url, const std::string& reason) {
  Log::warn("browser: cannot open " + printable(url) + ": " + reason);
  Runtime* rt = Runtime::currentOrNull();
  if (!rt || rt->tearingDown()) return;
  // This reference keeps the dispatcher alive while its listeners run, whatever they do to the
  // state.
  Ref<EventDispatcher> events = state().events;
  events->dispatchEvent(BrowserEvent(BrowserEvent::OPEN_FAILED, url, reason));
}

}  // namespace

bool Browser::allowed(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  if (startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://")) return true;
  return Files::pathFromUrl(url).has_value();
}

bool Browser::open(const std::string& url) {
  if (!allowed(url)) {
    Log::warn("browser: refused to open " + printable(url));
    return false;
  }
  std::string reason;
  // The callback holds its own copy of the address because it may run after open() has returned.
  bool handed = DeviceServices::current().openUrl(
      url, [url](const std::string& why) { raiseFailure(url, why); }, reason);
  if (!handed) {
    // Raised on a later turn, like a failure found after the start.
    AppLoop::instance().post([url, reason] { raiseFailure(url, reason); });
    return false;
  }
  state().opened.push_back(url);
  return true;
}

EventDispatcher& Browser::events() {
  return *state().events;
}

const std::vector<std::string>& Browser::opened() {
  return state().opened;
}


}  // namespace platform
