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
  // How long an idle connection is kept open for the client's next request (idle connections
  // hold no worker; a stop closes them at once).
  int keepAliveSeconds = 1;
  // How long a client has to send a request's head (and a small body) in all. Bodies and answers
  // get this much plus the time their size needs at a slow modem's rate.
  int requestSeconds = 10;
  // Open connections at most; at the limit idle ones are closed first, then the slowest.
  std::size_t maxConnections = 1024;
  std::size_t workerThreads = 16;
  // Argon2id runs at once, and logins or registrations that may wait for one; more are answered
  // "busy" at once.
  std::size_t passwordWorkers = 2;
  std::size_t passwordQueue = 8;
  // Upload bytes one client address may send in an hour (0: no limit). None for the server the
  // app starts for its own user; the program sets one (see CommandLine) for serving others.
  std::size_t uploadQuotaMiBPerHour = 0;
  // Login sessions end this long after the login.
  std::chrono::seconds sessionLifetime{30 * 24 * 3600};
  // A reverse proxy in front of us (its address, exactly as it connects): only its
  // X-Forwarded-For is believed, and then the client address is that header's last entry.
  std::string trustedProxy;
  // The wall clock for session ends, login lock-outs and upload quotas. Empty: the system's.
  std::function<std::chrono::system_clock::time_point()> clock;
  // Called on a request thread before each Argon2id run (64 MiB and about 0.1 s each), so a caller
  // can see where that cost is paid. Empty: nothing is called.
  std::function<void(PasswordWork)> onPasswordWork;
  // One line per request and the server's own notices, each starting with a UTC time stamp;
  // nothing is logged when empty. Called from the server's threads.
  std::function<void(std::string_view)> log;
};

}  // namespace kvserver
