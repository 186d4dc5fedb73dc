// How the server shares its connections out when clients hold on to them.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "TestServer.h"

namespace {

using namespace std::chrono_literals;

// Closed by the server: readable, and nothing (or a refusal) to read.
bool closedByServer(RawConnection& c) {
  pollfd p{c.fd(), POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char buf[512];
  return ::recv(c.fd(), buf, sizeof buf, MSG_DONTWAIT | MSG_PEEK) == 0 ||
         (p.revents & (POLLHUP | POLLERR));
}

// A request trickled a byte at a time gets a deadline for the whole of it, not for each byte.
TEST(Connections, ARequestHasOneDeadlineForAllOfIt) {
  kvserver::ServerOptions o;
  o.requestSeconds = 1;
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  RawConnection c(ts.server().port());
  ASSERT_TRUE(c.connected());
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const std::string head = "GET / HTTP/1.1\r\nHost: a\r\nX-Slow: " + std::string(400, 'z');
    for (size_t i = 0; i < head.size() && !stop && c.send(head.substr(i, 1)); ++i) {
      std::this_thread::sleep_for(50ms);  // the client's pace, not a wait for the server
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string answer = c.readAll();
  const auto took = std::chrono::steady_clock::now() - start;
  stop = true;
  trickle.join();
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 408") << answer.substr(0, 80);
  EXPECT_LT(took, 10s);  // the trickle alone would last 20 s
}

// At the connection limit idle connections are closed first; clients partway through a request
// keep theirs, and a new client is still served.
TEST(Connections, AtTheLimitIdleOnesGoFirst) {
  kvserver::ServerOptions o;
  o.maxConnections = 16;
  o.keepAliveSeconds = 60;
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  std::vector<std::unique_ptr<RawConnection>> idle, sending;
  for (int i = 0; i < 11; ++i) {
    idle.push_back(std::make_unique<RawConnection>(ts.server().port()));
    ASSERT_TRUE(idle.back()->connected());
  }
  for (int i = 0; i < 5; ++i) {  // sixteen open now
    sending.push_back(std::make_unique<RawConnection>(ts.server().port()));
    ASSERT_TRUE(sending.back()->connected());
    ASSERT_TRUE(sending.back()->send("GET / HTTP/1.1\r\nHost: a\r\n"));
  }
  // New clients that keep their connections: each needs a place.
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<httplib::Client>(ts.server().baseUrl()));
    clients.back()->set_keep_alive(true);
    auto res = clients.back()->Get("/");
    ASSERT_TRUE(res) << i;
    EXPECT_EQ(res->status, 200);
  }
  int idleClosed = 0;
  for (auto& c : idle) idleClosed += closedByServer(*c);
  EXPECT_GE(idleClosed, 4);
  for (auto& c : sending) EXPECT_FALSE(closedByServer(*c));
  // And the ones that kept their place are answered when they finish.
  ASSERT_TRUE(sending.front()->send("Connection: close\r\n\r\n"));
  EXPECT_EQ(sending.front()->readAll().substr(0, 12), "HTTP/1.1 200");
}

}  // namespace
