/*
 * Reads and writes one request on a non-blocking socket: poll waits for readiness before the first
 * recv or send and again whenever the call would block. Both directions share one wait, which ends
 * at the direction's timeout or at what is left of the request's time budget, whichever is
 * shorter. Bytes moved either way enlarge that budget. Small reads are served from a buffer, and
 * what remains there can be taken out for the next request on the connection.
 */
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

constexpr size_t kReadChunk = 4096;

// The clamp keeps the result in poll's int range, where a negative value would mean waiting
// without end. For example, 1 s and 500000 us give 1500.
int toMs(time_t sec, time_t usec) {
  const long long ms = static_cast<long long>(sec) * 1000 + usec / 1000;
  return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

// For other address families, such as Unix sockets, `ip` and `port` keep what the caller passed
// in.
void ipAndPort(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  if (addr.ss_family == AF_INET) {
    port = ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  } else if (addr.ss_family == AF_INET6) {
    port = ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  } else {
    return;
  }
  char host[NI_MAXHOST];
  // NI_NUMERICHOST formats the address as digits, so no DNS lookup can hold up the thread.
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST) == 0) {
    ip = host;
  }
}

}  // namespace

SocketStream::SocketStream(socket_t sock, time_t readSec, time_t readUsec, time_t writeSec,
                           time_t writeUsec, std::string readAhead, RequestBudget budget)
    : sock_(sock),
      readTimeoutMs_(toMs(readSec, readUsec)),
      writeTimeoutMs_(toMs(writeSec, writeUsec)),
      buffer_(std::move(readAhead)),
      budget_(budget),
      start_(std::chrono::steady_clock::now()) {}

bool SocketStream::ready(short events, int timeoutMs) const {
  using namespace std::chrono;
  // With the default budget, 81920 bytes moved earn 81920 * 1000 / 8192 = 10000 ms, so the request
  // may last 20 s from construction. The max with 1 prevents a division by zero.
  const auto earned =
      budget_.base + milliseconds(moved_ * 1000 / std::max<size_t>(budget_.minBytesPerSecond, 1));
  const long long left = duration_cast<milliseconds>(start_ + earned - steady_clock::now()).count();
  if (left <= 0) {
    spent_ = true;
    return false;
  }
  pollfd p{sock_, events, 0};
  int n;
  do {
    n = ::poll(&p, 1, static_cast<int>(std::min<long long>(timeoutMs, left)));
  } while (n < 0 && errno == EINTR);
  // An error or hang-up also counts as ready; the recv or send that follows then reports it.
  return n > 0;
}

bool SocketStream::is_readable() const {
  return buffered() || ready(POLLIN, readTimeoutMs_);
}

bool SocketStream::is_writable() const {
  return ready(POLLOUT, writeTimeoutMs_);
}

// Empties the buffer as well, so the bytes are handed over once.
std::string SocketStream::takeBuffered() {
  std::string rest = buffer_.substr(begin_);
  buffer_.clear();
  begin_ = 0;
  return rest;
}

ssize_t SocketStream::read(char* ptr, size_t size) {
  if (!buffered()) {
    if (!is_readable()) return -1;
    buffer_.clear();
    begin_ = 0;
    // Large reads (request bodies) go straight to the caller.
    const bool direct = size >= kReadChunk;
    if (!direct) buffer_.resize(kReadChunk);
    ssize_t n;
    // The socket does not block, so that the budget is checked between reads.
    while ((n = ::recv(sock_, direct ? ptr : buffer_.data(), direct ? size : kReadChunk, 0)) < 0 &&
           (errno == EINTR ||
            ((errno == EAGAIN || errno == EWOULDBLOCK) && ready(POLLIN, readTimeoutMs_)))) {
    }
    if (n > 0) moved_ += static_cast<size_t>(n);
    if (n <= 0 || direct) {
      buffer_.clear();
      return n;
    }
    // Without this cut, buffered() would count the unfilled rest of the chunk as received data.
    buffer_.resize(static_cast<size_t>(n));
  }
  const size_t n = std::min(size, buffer_.size() - begin_);
  std::memcpy(ptr, buffer_.data() + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t n;
  // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising SIGPIPE,
  // which by default ends the process. The count returned may be less than `size`.
  while ((n = ::send(sock_, ptr, size, MSG_NOSIGNAL)) < 0 &&
         (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && is_writable()))) {
  }
  if (n > 0) moved_ += static_cast<size_t>(n);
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
