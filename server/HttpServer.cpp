#include "server/HttpServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace kvserver {

HttpServer::HttpServer(Limits limits) : limits_(limits), acceptor_(limits.front) {
  // httplib streams a response body only while its listening socket is valid, and stops when a
  // shutdown invalidates it. Ours is the acceptor's: this stands in for it until the shutdown.
  svr_sock_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

HttpServer::~HttpServer() {
  shutdown();
}

int HttpServer::bind(const std::string& host, int port, std::string* error) {
  return acceptor_.listen(host, port, error) ? acceptor_.port() : -1;
}

void HttpServer::shutdown() {
  acceptor_.shutdown();
  const socket_t standIn = svr_sock_.exchange(INVALID_SOCKET);
  if (standIn != INVALID_SOCKET) ::close(standIn);
}

void HttpServer::serve(Refused refused, Setup setup) {
  setup_ = std::move(setup);
  for (size_t i = 0; i < std::max<size_t>(limits_.workers, 1); ++i) {
    workers_.emplace_back([this] { work(); });
  }
  acceptor_.run(
      [this](Acceptor::Ready r) {
        if (r.streams && streaming_.fetch_add(1) >= limits_.streamingBodies) {
          --streaming_;
          return false;
        }
        {
          std::lock_guard lock(queueMutex_);
          queue_.push_back(std::move(r));
        }
        queued_.notify_one();
        return true;
      },
      refused);
  {
    std::lock_guard lock(queueMutex_);
    done_ = true;
  }
  queued_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  // Complete requests not yet begun when the stop came are not answered.
  for (Acceptor::Ready& r : queue_) ::close(r.fd);
  queue_.clear();
}

void HttpServer::work() {
  for (;;) {
    Acceptor::Ready r;
    {
      std::unique_lock lock(queueMutex_);
      queued_.wait(lock, [this] { return done_ || !queue_.empty(); });
      if (done_) return;
      r = std::move(queue_.front());
      queue_.pop_front();
    }
    answer(std::move(r));
  }
}

void HttpServer::answer(Acceptor::Ready r) {
  const bool streams = r.streams;
  SocketStream strm(r.fd, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                    write_timeout_usec_, std::move(r.bytes), limits_.budget);
  const bool last = r.served + 1 >= keep_alive_max_count_ || acceptor_.stopping();
  bool closed = false;
  const bool ok = process_request(strm, last, closed, [this](httplib::Request& req) {
    // Ranges are the file handler's to judge (httplib's own reading of them is not safe to serve).
    req.ranges.clear();
    if (setup_) setup_(req);
  });
  if (streams) --streaming_;
  if (ok && !closed && !last && !strm.budgetSpent() && !acceptor_.stopping()) {
    acceptor_.resume(r.fd, strm.takeBuffered(), r.served + 1);
    return;
  }
  ::shutdown(r.fd, SHUT_RDWR);
  ::close(r.fd);
  acceptor_.closed(r.fd);
}

}  // namespace kvserver
