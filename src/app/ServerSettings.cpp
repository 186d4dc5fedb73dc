/*
 * Keeps one record per runtime, a base URL and an optional in-process server, and changes the two
 * together. configure() settles the address: a given one is vetted by refusal() and stored once a
 * running embedded server has been stopped, while no address at all starts the embedded server and
 * stores what it reports. An empty stored URL means unconfigured, which baseURL() turns into the
 * fallback. The server pointer is set only after a successful start, so embedded() just tests it
 * for null.
 */
#include "ServerSettings.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/system/Files.h"
#include "server/Server.h"

namespace {

// The setting lives in the runtime; an embedded server still running when the runtime
// goes is stopped with it.
struct State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    // Runs before any member is destroyed, so the log callback still finds the mutex and the flag
    // while the server stops.
    if (server) server->stop();
  }

  // Declared before the server, so it outlives the server's threads.
  std::mutex logMutex;
  std::atomic<bool> logRequests{true};
  std::string url;
  std::unique_ptr<kvserver::Server> server;
};

State& state() {
  return platform::Runtime::current().get<State>();
}

// Leaves url as it is, so the caller has to replace or clear it, as configure() and shutdown() do.
void stopEmbedded() {
  State& s = state();
  if (!s.server) return;
  s.server->stop();
  s.server.reset();
}

// Where the embedded server keeps its accounts and uploads.
std::string embeddedDataDir() {
  return platform::Files::dataDir() + "/server";
}

void startEmbedded() {
  State& s = state();
  kvserver::ServerOptions options;
  options.host = "127.0.0.1";
  // Port 0 lets the system pick a free port, so the address is known only from baseUrl() after
  // start().
  options.port = 0;
  options.dataDir = embeddedDataDir();
  // Called on the server's threads: straight to standard error, one whole line at a time.
  options.log = [&s](std::string_view line) {
    if (!s.logRequests) return;
    std::lock_guard<std::mutex> lock(s.logMutex);
    std::cerr << line << '\n';
  };
  auto server = std::make_unique<kvserver::Server>(std::move(options));
  std::string why;
  if (!server->start(&why)) {
    platform::Log::error("cannot start the embedded web server: " + why +
                         "; songs, catalogs, login and upload will not work");
    // With url empty, baseURL() answers kUnconfiguredURL. The server that did not start goes with
    // the local pointer.
    s.url.clear();
    return;
  }
  s.url = server->baseUrl();
  s.server = std::move(server);
  platform::Log::info("embedded web server at " + s.url + " (data " + embeddedDataDir() + ")");
}

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string ServerSettings::withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string ServerSettings::refusal(const std::string& url) {
  std::size_t schemeEnd = 0;
  if (startsWithNoCase(url, "http://"))
    schemeEnd = 7;
  else if (startsWithNoCase(url, "https://"))
    schemeEnd = 8;
  else
    return "\"" + url + "\" is not an http or https address";
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return "\"" + url + "\" holds a space or a control character";
    // Paths are appended to the base URL, so it cannot carry a query or a fragment.
    if (c == '?' || c == '#') return "\"" + url + "\" holds a query or a fragment";
  }
  std::size_t hostEnd = url.find('/', schemeEnd);
  if (hostEnd == schemeEnd || schemeEnd == url.size()) return "\"" + url + "\" names no host";
  return "";
}

bool ServerSettings::configure(const std::string& optionURL, std::string* error) {
  std::string chosen = optionURL;
  std::string from = kOption;
  if (chosen.empty()) {
    const char* env = std::getenv(kEnvironmentVariable);
    if (env && *env) {
      chosen = env;
      from = kEnvironmentVariable;
    }
  }
  State& s = state();
  if (chosen.empty()) {
    if (s.server) return true;  // already running
    startEmbedded();
    return true;
  }
  // Checked before stopEmbedded(), so a refused address leaves a running server and its URL in
  // place.
  if (std::string why = refusal(chosen); !why.empty()) {
    if (error) *error = from + ": " + why;
    return false;
  }
  stopEmbedded();
  s.url = withoutTrailingSlash(chosen);
  platform::Log::info("web server at " + s.url + " (from " + from + ")");
  return true;
}

std::string ServerSettings::baseURL() {
  const std::string& url = state().url;
  return url.empty() ? kUnconfiguredURL : url;
}

bool ServerSettings::embedded() {
  return state().server != nullptr;
}

void ServerSettings::shutdown() {
  stopEmbedded();
  state().url.clear();
}

void ServerSettings::setLogRequests(bool on) {
  state().logRequests = on;
}
