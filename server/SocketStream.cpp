#include "server/SocketStream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace kvserver {

namespace {

int toMs(time_t sec, time_t usec) {
  const long long ms = static_cast<long long>(sec) * 1000 + usec / 1000;
  return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

bool ready(socket_t sock, short events, int timeoutMs) {
  pollfd p{sock, events, 0};
  int n;
  do {
    n = ::poll(&p, 1, timeoutMs);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

void ipAndPort(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  if (addr.ss_family == AF_INET) {
    port = ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  } else if (addr.ss_family == AF_INET6) {
    port = ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  } else {
    return;
  }
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST) == 0) {
    ip = host;
  }
}

}  // namespace

SocketStream::SocketStream(socket_t sock, time_t readSec, time_t readUsec, time_t writeSec,
                           time_t writeUsec)
    : sock_(sock),
      readTimeoutMs_(toMs(readSec, readUsec)),
      writeTimeoutMs_(toMs(writeSec, writeUsec)) {}

bool SocketStream::is_readable() const {
  return buffered() || ready(sock_, POLLIN, readTimeoutMs_);
}

bool SocketStream::is_writable() const {
  return ready(sock_, POLLOUT, writeTimeoutMs_);
}

ssize_t SocketStream::read(char* ptr, size_t size) {
  if (!buffered()) {
    if (!is_readable()) return -1;
    // Large reads (request bodies) go straight to the caller.
    char* into = size >= buffer_.size() ? ptr : buffer_.data();
    const size_t room = size >= buffer_.size() ? size : buffer_.size();
    ssize_t n;
    do {
      n = ::recv(sock_, into, room, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0 || into == ptr) return n;
    begin_ = 0;
    end_ = static_cast<size_t>(n);
  }
  const size_t n = std::min(size, end_ - begin_);
  std::memcpy(ptr, buffer_.data() + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t n;
  do {
    n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    ipAndPort(addr, len, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    ipAndPort(addr, len, ip, port);
}

}  // namespace kvserver
