#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kvserver {

// Limits on failed logins within a sliding window. When either count is reached, further logins
// for that account (or from that address) are refused until old failures leave the window.
struct LoginLimits {
  int maxFailuresPerAccount = 5;
  int maxFailuresPerAddress = 20;
  std::chrono::seconds window{15 * 60};
};

// One run of Argon2id: hashing a new password, or checking one against a stored hash.
enum class PasswordWork { Hash, Verify };

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0 picks a free port
  // Accounts and uploads live here; created (private to the user) when missing. Required.
  std::filesystem::path dataDir;
  // The generated demo content: manifest.json, loops/ and music/.
  std::filesystem::path contentDir = KV_DEFAULT_CONTENT_DIR;
  std::size_t maxUploadMiB = 50;
  // Uploaded songs appear in the demo list (and are served from the music folder).
  bool listUploads = false;
  // Address clients reach this server at, used for the catalog's baseURL. Empty: the Host the
  // client asked for, or the listening address.
  std::string publicUrl;
  LoginLimits loginLimits;
  // How long an idle connection is kept open for the client's next request. Short, because each
  // open connection holds one of the server's worker threads; a stop closes idle ones at once.
  int keepAliveSeconds = 1;
  // Called on a request thread before each Argon2id run (64 MiB and about 0.1 s each), so a caller
  // can see where that cost is paid. Empty: nothing is called.
  std::function<void(PasswordWork)> onPasswordWork;
  // One line per request and the server's own notices, each starting with a UTC time stamp;
  // nothing is logged when empty. Called from the server's threads.
  std::function<void(std::string_view)> log;
};

}  // namespace kvserver
