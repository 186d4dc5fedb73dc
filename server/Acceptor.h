#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/RequestHead.h"

namespace kvserver {

// The server's front door: accepts connections and reads every request head (and a small body) on
// one thread, with no worker held while a client is slow or idle. A connection goes to a worker
// only once its request is complete enough to be answered, and comes back here between requests.
// Memory is bounded: a connection holds at most one head and one small body, and there are at most
// `maxConnections`; when that many are open, idle ones are closed first, then the oldest still
// sending its request.
class Acceptor {
 public:
  // The name a request's Range header reaches the handlers under.
  static constexpr const char* kRangeHeader = "Kv-Range";

  struct Limits {
    RequestHead::Limits head;
    size_t smallBodyBytes = 16 * 1024;  // read here, so forms never wait in a worker
    size_t maxConnections = 1024;
    std::chrono::milliseconds requestTime{10000};  // a whole head and small body
    std::chrono::milliseconds keepAlive{1000};     // between requests
    int backlog = 1024;
  };
  // A connection with a complete request head; `bytes` begins with it.
  struct Ready {
    int fd = -1;
    std::string bytes;
    size_t served = 0;     // requests answered on this connection before
    bool streams = false;  // the body is large and is read by the worker
  };
  // Takes a ready connection; false refuses it as busy (the acceptor answers 503).
  using Dispatch = std::function<bool(Ready)>;
  // A request refused here, for the log.
  using Refused = std::function<void(const std::string& ip, int status)>;

  explicit Acceptor(Limits limits);
  ~Acceptor();
  Acceptor(const Acceptor&) = delete;
  Acceptor& operator=(const Acceptor&) = delete;

  // Binds and listens; the port is then known, and clients wait in the queue until `run`.
  bool listen(const std::string& host, int port, std::string* error);
  int port() const { return port_; }
  // Serves until `shutdown`; then closes every connection it holds.
  void run(const Dispatch& dispatch, const Refused& refused);
  // Any thread. Stops accepting at once, also before `run` began.
  void shutdown();
  bool stopping() const { return stopping_; }

  // From a worker: the connection waits here for its next request (`readAhead` is what the client
  // already sent of it), or it has been closed.
  void resume(int fd, std::string readAhead, size_t served);
  void closed(int fd);

 private:
  struct Connection {
    std::string bytes;
    std::chrono::steady_clock::time_point since;     // when the current wait began
    std::chrono::steady_clock::time_point deadline;  // when the wait ends
    size_t served = 0;
    bool idle = true;  // no byte of the next request yet
    bool draining = false;
    size_t discarded = 0;
  };
  void accept();
  void track(int fd, std::string bytes, size_t served);
  void readFrom(int fd);
  void examine(int fd);
  void refuse(int fd, int status);
  void drop(int fd);
  void expire();
  bool evictOne();
  void wakeUp();
  size_t open() const { return connections_.size() + inWorkers_; }

  Limits limits_;
  int listener_ = -1;
  int port_ = 0;
  int epoll_ = -1;
  int wake_ = -1;  // an eventfd
  std::atomic<bool> stopping_{false};
  bool accepting_ = true;
  std::unordered_map<int, Connection> connections_;
  size_t inWorkers_ = 0;  // only the acceptor's thread changes it, from the queues below
  const Dispatch* dispatch_ = nullptr;
  const Refused* refused_ = nullptr;

  std::mutex returnsMutex_;
  std::vector<Ready> returns_;
  std::vector<int> closes_;
};

}  // namespace kvserver
