#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Acceptor.h"
#include "server/SocketStream.h"

namespace kvserver {

// httplib's routing and request processing behind our own front door (the Acceptor), which holds
// slow and idle clients without a worker, bounds what each may send and answers the malformed
// ones itself. Workers answer one request at a time and hand the connection back between requests.
class HttpServer : public httplib::Server {
 public:
  struct Limits {
    Acceptor::Limits front;
    RequestBudget budget;
    size_t workers = 16;
    // Requests whose large body a worker reads (uploads) at once; more are answered 503, so slow
    // uploads cannot take every worker.
    size_t streamingBodies = 4;
  };
  using Refused = Acceptor::Refused;
  // Called on the worker's thread with each request before it is routed (the client's address,
  // say, when a trusted proxy gives it).
  using Setup = std::function<void(httplib::Request&)>;

  explicit HttpServer(Limits limits);
  ~HttpServer() override;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; clients wait in the queue until `serve`. Returns the port, or -1.
  int bind(const std::string& host, int port, std::string* error);
  // Answers requests until `shutdown`.
  void serve(Refused refused, Setup setup);
  // Stops accepting and closes idle connections at once (also before `serve` began); requests in
  // progress are finished first. Any thread.
  void shutdown();

 private:
  void work();
  void answer(Acceptor::Ready ready);

  Limits limits_;
  Acceptor acceptor_;
  Setup setup_;
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<Acceptor::Ready> queue_;
  bool done_ = false;
  std::atomic<size_t> streaming_{0};
  std::vector<std::thread> workers_;
};

}  // namespace kvserver
