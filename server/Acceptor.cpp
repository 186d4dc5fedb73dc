#include "server/Acceptor.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "server/HtmlPages.h"

namespace kvserver {

namespace {

using Clock = std::chrono::steady_clock;

// After a refusal the rest of what the client sends is read and dropped for a while, so that the
// close does not reset the connection before the client has read the answer.
constexpr std::chrono::milliseconds kDrainTime{2000};
constexpr size_t kDrainBytes = 1 << 20;

const char* reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 414:
      return "URI Too Long";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    default:
      return "Service Unavailable";
  }
}

const char* explanation(int status) {
  switch (status) {
    case 408:
      return "The request did not arrive in time.";
    case 411:
      return "A request with a body must give its length.";
    case 414:
      return "The address is too long.";
    case 431:
      return "The request's headers are too large.";
    case 503:
      return "The server is busy; please try again in a moment.";
    default:
      return "The request could not be read.";
  }
}

std::string peerAddress(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  char host[NI_MAXHOST] = "";
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, nullptr, 0,
                NI_NUMERICHOST);
  }
  return host;
}

}  // namespace

Acceptor::Acceptor(Limits limits)
    : limits_(limits),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (epoll_ >= 0 && wake_ >= 0) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wake_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  }
}

Acceptor::~Acceptor() {
  shutdown();
  for (auto& [fd, c] : connections_) ::close(fd);
  if (listener_ >= 0) ::close(listener_);
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

bool Acceptor::listen(const std::string& host, int port, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (epoll_ < 0 || wake_ < 0) return fail(std::string("cannot poll: ") + std::strerror(errno));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0) {
    return fail("cannot resolve " + host);
  }
  std::string why = "no address";
  for (addrinfo* a = found; a && listener_ < 0; a = a->ai_next) {
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // Not SO_REUSEPORT, which would let a second server bind the same port and silently share
    // the traffic; SO_REUSEADDR lets a restart bind over TIME_WAIT sockets.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, limits_.backlog) == 0) {
      listener_ = fd;
    } else {
      why = std::strerror(errno);
      ::close(fd);
    }
  }
  freeaddrinfo(found);
  if (listener_ < 0) return fail(why);
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(addr).sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listener_;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &ev);
  return true;
}

void Acceptor::shutdown() {
  stopping_ = true;
  wakeUp();
}

void Acceptor::wakeUp() {
  if (wake_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void Acceptor::resume(int fd, std::string readAhead, size_t served) {
  {
    std::lock_guard lock(returnsMutex_);
    if (!stopping_) {
      returns_.push_back({fd, std::move(readAhead), served, false});
      fd = -1;
    }
  }
  if (fd >= 0) {
    ::close(fd);
    closed(-1);
  } else {
    wakeUp();
  }
}

void Acceptor::closed(int fd) {
  {
    std::lock_guard lock(returnsMutex_);
    closes_.push_back(fd);
  }
  wakeUp();
}

void Acceptor::run(const Dispatch& dispatch, const Refused& refused) {
  dispatch_ = &dispatch;
  refused_ = &refused;
  epoll_event events[64];
  while (!stopping_) {
    // The nearest deadline bounds the wait.
    const auto now = Clock::now();
    auto next = now + std::chrono::seconds(1);
    for (const auto& [fd, c] : connections_) next = std::min(next, c.deadline);
    const int waitMs = static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1));
    const int n = epoll_wait(epoll_, events, 64, waitMs);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n && !stopping_; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_) {
        uint64_t count;
        [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
        std::vector<Ready> back;
        std::vector<int> gone;
        {
          std::lock_guard lock(returnsMutex_);
          back.swap(returns_);
          gone.swap(closes_);
        }
        inWorkers_ -= std::min(inWorkers_, back.size() + gone.size());
        for (Ready& r : back) track(r.fd, std::move(r.bytes), r.served);
      } else if (fd == listener_) {
        accept();
      } else {
        readFrom(fd);
      }
    }
    expire();
    // Room again: take the connections that waited in the queue.
    if (!accepting_ && open() < limits_.maxConnections && listener_ >= 0) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = listener_;
      epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &ev);
      accepting_ = true;
    }
  }
  // Stopped: nothing more is accepted, and idle or half-sent requests end here.
  if (listener_ >= 0) {
    ::close(listener_);
    listener_ = -1;
  }
  for (auto& [fd, c] : connections_) ::close(fd);
  connections_.clear();
  std::lock_guard lock(returnsMutex_);
  for (Ready& r : returns_) ::close(r.fd);
  returns_.clear();
}

void Acceptor::accept() {
  for (;;) {
    if (open() >= limits_.maxConnections && !evictOne()) {
      // Everything open is being answered: the rest wait in the listen queue.
      epoll_event ev{};
      ev.data.fd = listener_;
      epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &ev);
      accepting_ = false;
      return;
    }
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of file descriptors: make room, or wait for some to close.
      if ((errno == EMFILE || errno == ENFILE) && evictOne()) continue;
      return;
    }
    track(fd, {}, 0);
  }
}

void Acceptor::track(int fd, std::string bytes, size_t served) {
  const auto now = Clock::now();
  Connection c;
  c.idle = bytes.empty();
  c.bytes = std::move(bytes);
  c.served = served;
  c.since = now;
  c.deadline = now + (c.idle ? limits_.keepAlive : limits_.requestTime);
  connections_[fd] = std::move(c);
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP;
  ev.data.fd = fd;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
  if (!connections_[fd].idle) examine(fd);
}

void Acceptor::readFrom(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  char buf[16384];
  for (;;) {
    // Never more than one head and one small body is held.
    const size_t cap = limits_.head.maxHeadBytes + limits_.smallBodyBytes + 1;
    const size_t room = c.draining ? sizeof buf : std::min(sizeof buf, cap - c.bytes.size());
    const ssize_t n = ::recv(fd, buf, room, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) return drop(fd);
    if (c.draining) {
      c.discarded += static_cast<size_t>(n);
      if (c.discarded > kDrainBytes) return drop(fd);
      continue;
    }
    if (c.idle) {
      c.idle = false;
      c.since = Clock::now();
      c.deadline = c.since + limits_.requestTime;
    }
    c.bytes.append(buf, static_cast<size_t>(n));
    examine(fd);
    it = connections_.find(fd);
    if (it == connections_.end() || it->second.draining) return;
    if (it->second.bytes.size() >= cap) return;  // waits for the head to be judged (never here)
  }
}

void Acceptor::examine(int fd) {
  Connection& c = connections_.at(fd);
  const RequestHead::Result head = RequestHead::examine(c.bytes, limits_.head);
  if (head.state == RequestHead::Result::State::Refused) return refuse(fd, head.status);
  if (head.state == RequestHead::Result::State::NeedMore) return;
  const bool small = head.body == RequestHead::Body::None ||
                     (head.body == RequestHead::Body::Length &&
                      head.bodyBytes <= limits_.smallBodyBytes && !head.expectContinue);
  // A small body is read here too: the worker then answers without waiting for the client.
  if (small && head.body == RequestHead::Body::Length &&
      c.bytes.size() < head.headBytes + head.bodyBytes) {
    return;
  }
  // httplib would judge Range itself, and answers 416 to one it cannot read where the standard
  // asks for it to be ignored; the file handler reads it under our own name instead.
  for (auto at = head.rangeNames.rbegin(); at != head.rangeNames.rend(); ++at) {
    c.bytes.replace(*at, 5, kRangeHeader);
  }
  epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  Ready r{fd, std::move(c.bytes), c.served, !small};
  connections_.erase(fd);
  ++inWorkers_;
  if (!(*dispatch_)(std::move(r))) {
    --inWorkers_;
    track(fd, {}, 0);
    refuse(fd, 503);
  }
}

void Acceptor::refuse(int fd, int status) {
  if (refused_ && *refused_) (*refused_)(peerAddress(fd), status);
  const std::string body = HtmlPages::error(status, explanation(status));
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                       "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n";
  if (status == 503) answer += "Retry-After: 1\r\n";
  answer += "\r\n" + body;
  // One try: the answer is small and the socket's buffer is empty.
  [[maybe_unused]] const ssize_t sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  Connection& c = connections_.at(fd);
  c.draining = true;
  c.bytes = std::string();
  c.deadline = Clock::now() + kDrainTime;
}

void Acceptor::drop(int fd) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  connections_.erase(fd);
}

void Acceptor::expire() {
  const auto now = Clock::now();
  std::vector<int> late;
  for (const auto& [fd, c] : connections_) {
    if (c.deadline <= now) late.push_back(fd);
  }
  for (int fd : late) {
    Connection& c = connections_.at(fd);
    if (c.idle || c.draining) {
      drop(fd);
    } else {
      refuse(fd, 408);
    }
  }
}

bool Acceptor::evictOne() {
  // Idle connections first (the one idle longest), then whichever has been sending its request
  // for longest: a slow client loses its place before a new one is turned away.
  auto pick = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (pick == connections_.end()) {
      pick = it;
      continue;
    }
    const Connection& a = it->second;
    const Connection& b = pick->second;
    const int rankA = a.draining ? 0 : a.idle ? 1 : 2;
    const int rankB = b.draining ? 0 : b.idle ? 1 : 2;
    if (rankA < rankB || (rankA == rankB && a.since < b.since)) pick = it;
  }
  if (pick == connections_.end()) return false;
  drop(pick->first);
  return true;
}

}  // namespace kvserver
