#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>

namespace kvserver {

// The time one request may take: a base, plus what every byte moved earns at the slowest rate a
// real client has.
struct RequestBudget {
  std::chrono::milliseconds base{10000};
  size_t minBytesPerSecond = 8192;
};

// One request on an accepted connection as httplib's request processing reads and writes it.
// Bytes read ahead (the head the acceptor already read, a pipelined next request) stay with the
// connection. Besides the per-read timeout the request has a budget, so a client that trickles
// bytes cannot hold a worker for longer than its data is worth.
class SocketStream : public httplib::Stream {
 public:
  SocketStream(socket_t sock, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec,
               std::string readAhead = {}, RequestBudget budget = {});

  bool is_readable() const override;  // waits up to the read timeout
  bool is_writable() const override;  // waits up to the write timeout
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

  // Bytes read from the socket and not yet handed out.
  bool buffered() const { return begin_ < buffer_.size(); }
  std::string takeBuffered();
  bool budgetSpent() const { return spent_; }

 private:
  bool ready(short events, int timeoutMs) const;

  socket_t sock_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  std::string buffer_;
  size_t begin_ = 0;
  RequestBudget budget_;
  std::chrono::steady_clock::time_point start_;
  size_t moved_ = 0;
  mutable bool spent_ = false;
};

}  // namespace kvserver
