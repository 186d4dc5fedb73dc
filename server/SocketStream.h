#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <ctime>
#include <string>

namespace kvserver {

// One accepted connection as httplib's request processing reads and writes it, for all the
// requests the connection carries: bytes read ahead (httplib reads request lines a byte at a time)
// stay with the connection, so a pipelined next request is not lost.
class SocketStream : public httplib::Stream {
 public:
  SocketStream(socket_t sock, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec);

  bool is_readable() const override;  // waits up to the read timeout
  bool is_writable() const override;  // waits up to the write timeout
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

  // Bytes read from the socket and not yet handed out.
  bool buffered() const { return begin_ < end_; }

 private:
  socket_t sock_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  std::array<char, 4096> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace kvserver
