/*
 * Turns the argument list into a ProgramOptions in one pass from left to right, then checks the
 * options that depend on each other. Errors don't stop the pass: fail keeps the first message and
 * clears ok, so a caller must look at ok before using the other fields. Values are checked as they
 * are read, and a refused value isn't stored. When an option is repeated, the last good value
 * counts.
 */
#include "ProgramOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "ServerSettings.h"
#include "platform/system/Browser.h"

namespace {

// "WxH" with both sides whole numbers from 1 to kMaxSide.
bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find_first_of("xX");
  // Refuses a missing side: "x600" has the x at 0, and in "800x" nothing follows it. A second x,
  // as in "8x6x4", ends up in the height and fails there as a non-digit.
  if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
  auto side = [](const std::string& part, int& out) {
    // Five digits reach 99999 at most, so v can't overflow before the range check.
    if (part.size() > 5) return false;
    int v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > ProgramOptions::kMaxSide) return false;
    out = v;
    return true;
  };
  // Both sides are read into locals first, so a bad height doesn't leave a new width behind.
  int pw = 0, ph = 0;
  if (!side(s.substr(0, x), pw) || !side(s.substr(x + 1), ph)) return false;
  w = pw;
  h = ph;
  return true;
}

// A finite, non-negative number of milliseconds (fractions allowed).
bool parseMs(const std::string& s, double& out) {
  // strtod would skip a leading space and accept a sign, so these are turned away before it runs.
  if (s.empty() || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The end pointer catches trailing text such as "100ms", errno catches numbers out of range such
  // as "1e999", and isfinite catches "inf" and "nan", which strtod accepts.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}

}  // namespace

ProgramOptions ProgramOptions::parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // A null entry becomes an empty argument, because a std::string can't be built from null.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return parse(args);
}

ProgramOptions ProgramOptions::parse(const std::vector<std::string>& args) {
  ProgramOptions o;
  // Only the first message is kept, as later ones may just follow from it.
  auto fail = [&o](std::string message) {
    if (o.ok) {
      o.ok = false;
      o.error = std::move(message);
    }
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Both "--size 800x600" and "--size=800x600".
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      // Splits at the first "=" only, so an address with "=" in its query stays whole.
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Takes the inline value, or else the next argument, moving i past it. That argument is taken
    // whatever it looks like: in "--size --headless" the second word is the size, which parseSize
    // then refuses.
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      fail(name + " needs " + what);
      return std::nullopt;
    };
    auto flag = [&]() {
      if (inlineValue) fail(name + " takes no value");
    };

    if (name == "--help" || name == "-h") {
      flag();
      o.help = true;
    } else if (name == "--fullscreen") {
      flag();
      o.fullScreen = true;
    } else if (name == "--headless") {
      flag();
      o.headless = true;
    } else if (name == "--size") {
      // When the value is missing, value has already reported it and none of the three branches
      // runs. A size that can't be parsed leaves width and height as they were.
      if (auto v = value("a size (WxH)"); v && !parseSize(*v, o.width, o.height)) {
        fail("--size wants WxH with whole numbers from 1 to " + std::to_string(kMaxSide) +
             ", not \"" + *v + "\"");
      } else if (v && (o.width < kMinWidth || o.height < kMinHeight)) {
        // Smaller, the texts become too small to read: each side is raised to the least.
        o.width = std::max(o.width, kMinWidth);
        // "500x800" becomes 660x800, with a note; only the side that is too short changes.
        o.height = std::max(o.height, kMinHeight);
        o.note = "--size " + *v + " is smaller than " + std::to_string(kMinWidth) + "x" +
                 std::to_string(kMinHeight) + "; using " + std::to_string(o.width) + "x" +
                 std::to_string(o.height);
      } else if (v) {
        o.note.clear();  // the last --size counts
      }
    } else if (name == "--run-ms") {
      double ms = 0;
      if (auto v = value("a time in milliseconds"); v) {
        // Also used for the minutes below, since both want a finite number that isn't negative.
        if (parseMs(*v, ms))
          o.runMs = ms;
        else
          fail("--run-ms wants a number of milliseconds, not \"" + *v + "\"");
      }
    } else if (name == "--max-song-minutes") {
      double minutes = 0;
      if (auto v = value("a number of minutes"); v) {
        if (parseMs(*v, minutes))
          o.maxSongMinutes = minutes;
        else
          fail("--max-song-minutes wants a number of minutes (0 for no limit), not \"" + *v + "\"");
      }
    } else if (name == "--screenshot" || name == "--audio-out" || name == "--data-dir" ||
               name == "--cache-dir") {
      bool folder = name == "--data-dir" || name == "--cache-dir";
      auto v = value(folder ? "a folder" : "a file name");
      if (!v) continue;
      // Reached by "--data-dir=" or an empty argument. An empty string in these fields means not
      // given, so it can't be accepted as a value.
      if (v->empty()) {
        fail(name + " needs " + (folder ? "a folder" : "a file name"));
        continue;
      }
      if (name == "--screenshot") o.screenshot = *v;
      if (name == "--audio-out") o.audioOut = *v;
      if (name == "--data-dir") o.dataDir = *v;
      if (name == "--cache-dir") o.cacheDir = *v;
    } else if (name == "--website" || name == "--brivvle-url") {
      auto v = value("an address");
      if (!v) continue;
      // Refused here, with a message, rather than silently when the button is pressed.
      if (!platform::Browser::allowed(*v)) {
        fail(name + " wants an http, https or file address, not \"" + *v + "\"");
        continue;
      }
      (name == "--website" ? o.websiteURL : o.brivvleURL) = *v;
    } else if (name == ServerSettings::kOption) {
      auto v = value("an address");
      if (!v) continue;
      // An empty answer from refusal means the address is accepted; otherwise it is the reason
      // shown to the user.
      if (std::string why = ServerSettings::refusal(*v); !why.empty()) {
        fail("--server: " + why);
        continue;
      }
      o.serverURL = *v;
    } else {
      // No value was taken in this branch, so args[i] is still the whole argument, including any
      // "=value" cut from name.
      fail("unknown option \"" + args[i] + "\"");
    }
  }
  // Checked after the loop, so that --headless may stand before or after the options that need it.
  if (!o.headless) {
    if (!o.screenshot.empty()) fail("--screenshot works with --headless only");
    if (!o.audioOut.empty()) fail("--audio-out works with --headless only");
  }
  return o;
}

std::string ProgramOptions::usage() {
  // The least size comes from the constants, but the default 1280x800 is written out and must be
  // changed together with width and height.
  return "Usage: kelvor [options]\n"
         "  --size WxH          window or headless stage size (default 1280x800; at least\n"
         "                      " +
         std::to_string(kMinWidth) + "x" + std::to_string(kMinHeight) +
         ", so that every text stays readable)\n"
         "  --fullscreen        start full screen\n"
         "  --headless          run without a window on a virtual clock\n"
         "  --run-ms MS         headless: run that much virtual time, then exit 0\n"
         "                      (in a window: quit after MS milliseconds)\n"
         "  --screenshot PATH   headless: write the stage as PNG at exit\n"
         "  --audio-out PATH    headless: write everything played to a WAV file\n"
         "  --data-dir DIR      where stored values and the key file live\n"
         "  --cache-dir DIR     where recordings and downloaded songs live\n"
         "  --server URL        the web server (default $KELVOR_SERVER_URL, else one started "
         "inside kelvor)\n"
         "  --max-song-minutes N  refuse songs longer than N minutes (default 60; 0 for\n"
         "                      no limit)\n"
         "  --website URL       the address the home screen's web site button opens\n"
         "  --brivvle-url URL   the address the home screen's Brivvle button opens\n"
         "  --help              this text\n";
}
