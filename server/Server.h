#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/ServerOptions.h"

namespace httplib {
struct Request;
}

namespace kvserver {

class AccountStore;
class ContentLibrary;
class Database;
class HttpServer;
class UploadQuota;
class UploadStore;

// The companion web server: the loop-mixer catalog and loops, the demo list and music folder,
// login, registration and upload. `start` opens the data, binds and returns: the content is read
// on the server's own thread, before it serves the requests that wait in the socket's queue
// meanwhile. `stop` (also run by the destructor) closes idle connections, finishes requests in
// progress and ends the server. Call both from one thread.
class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // False, with a reason in `error`, when the data folder, database or address cannot be used.
  bool start(std::string* error = nullptr);
  void stop();
  bool running() const;

  int port() const { return port_; }
  // "http://HOST:PORT" with a host clients can reach (a wildcard address becomes the loopback one).
  std::string baseUrl() const;
  const ServerOptions& options() const { return options_; }

 private:
  void routes();
  int64_t secondsNow() const;
  void log(const std::string& line) const;
  void notice(const std::string& text) const;  // a line of our own, with a time stamp
  std::string publicBase(const std::string& hostHeader) const;
  void clientAddress(httplib::Request& req) const;

  ServerOptions options_;
  int port_ = 0;
  std::unique_ptr<Database> db_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<UploadStore> uploads_;
  std::unique_ptr<UploadQuota> quota_;
  std::unique_ptr<ContentLibrary> content_;
  std::unique_ptr<HttpServer> http_;
  std::thread thread_;
  std::atomic<bool> serving_{false};
};

}  // namespace kvserver
