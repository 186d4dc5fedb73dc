/*
 * Builds a CommandLine::Result from the argument list. parse puts the defaults in first, then lets
 * options overwrite them from left to right, so a repeated option keeps its last value, and it
 * returns at the first mistake or help request. Numbers and the listen address go through two
 * helpers that accept a text only as a whole. The default folders come in as arguments, so nothing
 * here reads the environment or the disk.
 */
#include "server/CommandLine.h"

#include <charconv>

namespace kvserver {

namespace {

// True when the whole text is one decimal number within low..high. from_chars skips no blanks and
// takes no '+', and stopping before the end counts as failure, so " 80" and "80x" are refused.
// "-5" does parse and falls to the range test, which comes last because out holds a parsed value
// only once the earlier tests pass.
bool parseNumber(const std::string& text, long long low, long long high, long long& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return !text.empty() && r.ec == std::errc() && r.ptr == end && out >= low && out <= high;
}

// "HOST:PORT", "[V6]:PORT" or ":PORT" (all addresses).
bool parseListen(const std::string& text, std::string& host, int& port) {
  // Searched from the right because an IPv6 address has colons of its own: "[::1]:8080" splits
  // into "[::1]" and "8080", and dropping the brackets leaves "::1".
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  long long p = 0;
  // host and port are written only after this passes, so a refused text leaves both as they were.
  if (!parseNumber(text.substr(colon + 1), 0, 65535, p)) return false;
  host = h.empty() ? "0.0.0.0" : h;
  port = static_cast<int>(p);
  return true;
}

}  // namespace

std::string CommandLine::help() {
  return "Usage: kelvor-server [OPTIONS]\n"
         "The Kelvor companion server: loop-mixer catalog and loops, demo songs, login,\n"
         "registration and song uploads.\n\n"
         "  --listen HOST:PORT    address to listen on (default 127.0.0.1:8080; port 0 picks one)\n"
         "  --data-dir DIR        accounts and uploads (default $XDG_DATA_HOME/kelvor-server)\n"
         "  --content-dir DIR     demo content with manifest.json (default: the build's)\n"
         "  --max-upload-mb N     largest accepted upload in MiB (default 50)\n"
         "  --list-uploads        list uploaded songs in the demo list\n"
         "  --public-url URL      address clients use, for the catalog's links\n"
         "                        (default: the Host the client asked for)\n"
         "  --upload-quota-mb N   upload MiB one client address may send an hour (default 200,\n"
         "                        0 for no limit)\n"
         "  --trusted-proxy ADDR  a reverse proxy's address: its X-Forwarded-For names the client\n"
         "  --max-connections N   open connections at most (default 1024)\n"
         "  --help                show this text\n";
}

CommandLine::Result CommandLine::parse(const std::vector<std::string>& args,
                                       const std::string& environmentDataHome,
                                       const std::string& home) {
  Result r;
  r.options.port = 8080;
  r.options.uploadQuotaMiBPerHour = 200;
  if (!environmentDataHome.empty()) {
    r.options.dataDir = std::filesystem::path(environmentDataHome) / "kelvor-server";
  } else if (!home.empty()) {
    r.options.dataDir = std::filesystem::path(home) / ".local/share/kelvor-server";
  }
  auto fail = [&](const std::string& why) {
    r.action = Action::Fail;
    r.message = why;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      r.action = Action::Help;
      r.message = help();
      return r;
    }
    if (a == "--list-uploads") {
      r.options.listUploads = true;
      continue;
    }
    // Unknown names and missing values are caught here for all options with a value. A new one
    // must be named in this list as well as in the chain below, or it is refused as unknown.
    const bool takesValue = a == "--listen" || a == "--data-dir" || a == "--content-dir" ||
                            a == "--max-upload-mb" || a == "--public-url" ||
                            a == "--upload-quota-mb" || a == "--trusted-proxy" ||
                            a == "--max-connections";
    if (!takesValue) return fail("unknown option " + a);
    if (i + 1 >= args.size()) return fail(a + " needs a value");
    // Stepping i here keeps the loop from reading the value as the next option. The value is taken
    // as it stands, even when it begins with "--".
    const std::string& v = args[++i];
    if (a == "--listen") {
      if (!parseListen(v, r.options.host, r.options.port)) {
        return fail("--listen wants HOST:PORT with a port from 0 to 65535, not '" + v + "'");
      }
    } else if (a == "--data-dir") {
      if (v.empty()) return fail("--data-dir needs a folder");
      r.options.dataDir = v;
    } else if (a == "--content-dir") {
      if (v.empty()) return fail("--content-dir needs a folder");
      r.options.contentDir = v;
    } else if (a == "--max-upload-mb") {
      long long n = 0;
      if (!parseNumber(v, 1, 4096, n))
        return fail("--max-upload-mb wants 1 to 4096, not '" + v + "'");
      r.options.maxUploadMiB = static_cast<size_t>(n);
    } else if (a == "--public-url") {
      // rfind limited to position 0 can match only at the start, which makes this a case-sensitive
      // prefix test.
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
        return fail("--public-url wants an http:// or https:// address");
      }
      r.options.publicUrl = v;
    } else if (a == "--upload-quota-mb") {
      long long n = 0;
      if (!parseNumber(v, 0, 1 << 20, n)) {
        return fail("--upload-quota-mb wants 0 to 1048576, not '" + v + "'");
      }
      r.options.uploadQuotaMiBPerHour = static_cast<size_t>(n);
    } else if (a == "--trusted-proxy") {
      // Tests characters, not structure: "::1" passes, "localhost" fails at its 'l' and "[::1]" at
      // its bracket.
      if (v.empty() || v.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos) {
        return fail("--trusted-proxy wants an IP address, not '" + v + "'");
      }
      r.options.trustedProxy = v;
    } else if (a == "--max-connections") {
      long long n = 0;
      if (!parseNumber(v, 16, 1 << 20, n)) {
        return fail("--max-connections wants 16 to 1048576, not '" + v + "'");
      }
      r.options.maxConnections = static_cast<size_t>(n);
    }
  }
  // Left until after the loop so that --data-dir can still supply the folder when both defaults
  // were empty.
  if (r.options.dataDir.empty()) return fail("no data folder: give --data-dir (HOME is not set)");
  return r;
}

}  // namespace kvserver
