#include "platform/system/Browser.h"

#include <strings.h>

#include "platform/core/Log.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/Files.h"
#include "platform/system/System.h"

namespace platform {
namespace {
std::vector<std::string> gOpened;

// For the log: control characters shown as escapes, so an address cannot forge lines.
std::string printable(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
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
  if (System::headless()) {
    gOpened.push_back(url);
    return true;
  }
  std::string opener = ChildProcess::findOnPath("xdg-open");
  if (opener.empty() || !ChildProcess::launch({opener, url})) {
    Log::warn("browser: cannot start xdg-open for " + printable(url));
    return false;
  }
  return true;
}

const std::vector<std::string>& Browser::opened() {
  return gOpened;
}
void Browser::clearOpened() {
  gOpened.clear();
}

}  // namespace platform
