#include "server/HttpServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "server/SocketStream.h"

namespace kvserver {

namespace {

// Waits for the client's next request: false when the keep-alive time passes first or `wake`
// becomes readable.
bool nextRequest(const SocketStream& strm, int wake, time_t keepAliveSec) {
  if (strm.buffered()) return true;
  const int timeoutMs = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(keepAliveSec) * 1000, 0, INT_MAX));
  pollfd fds[2] = {{strm.socket(), POLLIN, 0}, {wake, POLLIN, 0}};  // a negative fd is skipped
  int n;
  do {
    n = ::poll(fds, 2, timeoutMs);
  } while (n < 0 && errno == EINTR);
  return n > 0 && fds[0].revents != 0 && fds[1].revents == 0;
}

}  // namespace

HttpServer::HttpServer() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HttpServer::~HttpServer() {
  if (wake_ >= 0) ::close(wake_);
}

void HttpServer::shutdown() {
  const socket_t listening = svr_sock_.exchange(INVALID_SOCKET);
  if (listening != INVALID_SOCKET) {
    ::shutdown(listening, SHUT_RDWR);
    ::close(listening);
  }
  if (wake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  SocketStream strm(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                    write_timeout_usec_);
  bool ok = false;
  for (size_t left = keep_alive_max_count_;
       left > 0 && svr_sock_ != INVALID_SOCKET && nextRequest(strm, wake_, keep_alive_timeout_sec_);
       --left) {
    bool closed = false;
    ok = process_request(strm, left == 1, closed, nullptr);
    if (!ok || closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace kvserver
