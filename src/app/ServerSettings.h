#pragma once
// The web server the app talks to: its base URL, without a trailing slash.
//
// The program sets it once at start: --server URL, else $KELVOR_SERVER_URL, else the app
// starts the companion server inside itself, on 127.0.0.1 at a free port, serving the demo
// content that came with the build and keeping its accounts and uploads in the user's data
// folder ("server" below it), and uses that server's address. So a fresh install works
// with no network at all.
//
// The setting and the embedded server belong to the current runtime: a fresh runtime starts
// unconfigured, and an embedded server still running when its runtime ends stops with it.

#include <string>

class ServerSettings {
 public:
  static constexpr const char* kOption = "--server";
  static constexpr const char* kEnvironmentVariable = "KELVOR_SERVER_URL";
  // The stand-alone kelvor-server's own address, used until configure() ran (screens built
  // without the program around them).
  static constexpr const char* kUnconfiguredURL = "http://127.0.0.1:8080";

  // Picks the server as above; optionURL is the --server value ("" when not given). Call it
  // after the data folder is set. False, with the reason in error, when the address given
  // is no http or https address; the setting is then left as it was. When the embedded
  // server cannot start, that is logged as an error and the app runs on without it (every
  // exchange then fails the way an unreachable server does).
  static bool configure(const std::string& optionURL, std::string* error = nullptr);

  // The base URL, never ending in "/".
  static std::string baseURL();
  // True while the embedded server runs.
  static bool embedded();

  // Stops the embedded server (if any) and forgets the setting. Call before the program ends.
  static void shutdown();

  // Why url cannot be the base URL ("" when it can): it must be http:// or https:// with a
  // host, and hold no spaces, control characters, query or fragment.
  static std::string refusal(const std::string& url);
  // url without its trailing slashes.
  static std::string withoutTrailingSlash(std::string url);

  // The embedded server's request lines go to standard error; tests keep them quiet.
  static void setLogRequests(bool on);
};
