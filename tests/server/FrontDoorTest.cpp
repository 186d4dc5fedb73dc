// What the server does with clients that send too much, too slowly or ambiguously.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "TestServer.h"

namespace {

using namespace std::chrono_literals;

// The resident memory of this process (the server runs inside it), in bytes.
size_t residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      size_t kb = 0;
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

std::string statusLine(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

// Sends `head`, then header lines without end (up to `limit` bytes), reading all the while:
// returns what the server answered once it answered or closed.
std::string flood(int port, size_t limit) {
  RawConnection c(port);
  if (!c.connected() || !c.send("GET / HTTP/1.1\r\nHost: a\r\n")) return "no connection";
  std::string block;
  while (block.size() < 64 * 1024) block += "X-Filler: " + std::string(88, 'a') + "\r\n";
  size_t sent = 0, at = 0;
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{c.fd(), static_cast<short>(POLLIN | (sent < limit ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    if (p.revents & POLLIN) {
      char buf[4096];
      const ssize_t n = ::recv(c.fd(), buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      answer.append(buf, static_cast<size_t>(n));
      if (answer.find("\r\n\r\n") != std::string::npos) break;
    } else if (p.revents & POLLOUT) {
      const ssize_t n =
          ::send(c.fd(), block.data() + at, block.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN) break;
      if (n > 0) {
        sent += static_cast<size_t>(n);
        at = (at + static_cast<size_t>(n)) % block.size();
      }
    } else {
      break;
    }
  }
  if (sent >= limit && answer.empty()) {
    // Everything offered was taken: end the head and see what comes.
    c.send("\r\n");
    answer = c.readAll();
  }
  return answer;
}

TEST(FrontDoor, EndlessHeadersAreRefusedWithBoundedMemory) {
  TestServer ts;
  ASSERT_TRUE(ts.started()) << ts.error();
  const size_t before = residentBytes();
  // Four clients offering 64 MiB of headers each: a server that keeps them needs 256 MiB.
  std::vector<std::future<std::string>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::async(std::launch::async,
                                 [&] { return flood(ts.server().port(), size_t{64} << 20); }));
  }
  for (auto& c : clients)
    EXPECT_EQ(statusLine(c.get()), "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_LT(residentBytes(), before + (size_t{48} << 20));
  EXPECT_EQ(ts.client().Get("/")->status, 200);  // and it still serves
}

// Requests whose end or body length is in doubt: each is refused at once with its status.
TEST(FrontDoor, AmbiguousOrOversizedHeadsAreRefused) {
  TestServer ts;
  ASSERT_TRUE(ts.started()) << ts.error();
  std::string manyLines;
  for (int i = 0; i < 200; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
  std::string longLines;
  for (int i = 0; i < 20; ++i)
    longLines += "X-" + std::to_string(i) + ": " + std::string(4000, 'b') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  };
  const std::vector<Case> cases = {
      // A login form that would be answered 200 with a single, clear length.
      {"two lengths",
       "POST /php/transLogin.php HTTP/1.1\r\nHost: a\r\nContent-Length: 24\r\n"
       "Content-Length: 24\r\n\r\nname=x&pass=y&type=login",
       "400"},
      {"a length beside chunked coding",
       "POST /php/transLogin.php HTTP/1.1\r\nHost: a\r\nContent-Length: 24\r\n"
       "Transfer-Encoding: chunked\r\n\r\n18\r\nname=x&pass=y&type=login\r\n0\r\n\r\n",
       "400"},
      {"a POST without a length", "POST /php/transLogin.php HTTP/1.1\r\nHost: a\r\n\r\n", "411"},
      {"too many header lines", "GET / HTTP/1.1\r\nHost: a\r\n" + manyLines + "\r\n", "431"},
      {"too many header bytes", "GET / HTTP/1.1\r\nHost: a\r\n" + longLines + "\r\n", "431"},
  };
  for (const Case& k : cases) {
    RawConnection c(ts.server().port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send(k.request)) << k.what;
    // The connection stays open on the client's side: the answer must not wait for more.
    const std::string answer = c.readAll();
    EXPECT_EQ(statusLine(answer).substr(0, 12), std::string("HTTP/1.1 ") + k.status) << k.what;
  }
}

// Connections that are slow or idle hold no worker: a normal request is still answered.
TEST(FrontDoor, TwoHundredSlowClientsDoNotHoldUpOthers) {
  TestServer ts;
  ASSERT_TRUE(ts.started()) << ts.error();
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(std::make_unique<RawConnection>(ts.server().port()));
    ASSERT_TRUE(slow.back()->connected());
    // Half are partway through a request head, half have not begun one.
    if (i % 2 == 0) {
      ASSERT_TRUE(slow.back()->send("GET /xml/demoSongList.php HTTP/1.1\r\nHo"));
    }
  }
  auto c = ts.client();
  c.set_read_timeout(30);
  const auto start = std::chrono::steady_clock::now();
  auto res = c.Get("/xml/demoSongList.php");
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_LT(took, 2s);  // generous: the figure itself is the benchmark's
}

// Byte ranges as the standard says: one range served, an unsatisfiable one answered 416, several
// ignored (the whole file, never more).
TEST(FrontDoor, RangesOfAFile) {
  TestServer ts;
  ASSERT_TRUE(ts.started()) << ts.error();
  const std::string file = TestServer::someMp3();
  const std::string size = std::to_string(file.size());
  std::string many = "bytes=0-";
  for (int i = 0; i < 779; ++i) many += ",0-";
  struct Case {
    std::string range;
    int status;
    std::string body;          // for 200 and 206
    std::string contentRange;  // "" when none
  };
  const std::vector<Case> cases = {
      {"bytes=0-9", 206, file.substr(0, 10), "bytes 0-9/" + size},
      {"bytes=100-", 206, file.substr(100),
       "bytes 100-" + std::to_string(file.size() - 1) + "/" + size},
      {"bytes=-10", 206, file.substr(file.size() - 10),
       "bytes " + std::to_string(file.size() - 10) + "-" + std::to_string(file.size() - 1) + "/" +
           size},
      {"bytes=10-999999999", 206, file.substr(10),
       "bytes 10-" + std::to_string(file.size() - 1) + "/" + size},
      {"bytes=" + size + "-", 416, "", "bytes */" + size},
      {"bytes=2000000-", 416, "", "bytes */" + size},
      {many, 200, file, ""},
      {"bytes=0-1,5-9", 200, file, ""},
      {"items=0-9", 200, file, ""},
  };
  auto c = ts.client();
  for (const Case& k : cases) {
    auto res = c.Get("/loops/neon-steps/lead.mp3", {{"Range", k.range}});
    ASSERT_TRUE(res) << k.range.substr(0, 40);
    EXPECT_EQ(res->status, k.status) << k.range.substr(0, 40);
    EXPECT_EQ(res->get_header_value("Content-Range"), k.contentRange) << k.range.substr(0, 40);
    if (k.status != 416) {
      EXPECT_EQ(res->body.size(), k.body.size()) << k.range.substr(0, 40);
      EXPECT_TRUE(res->body == k.body) << k.range.substr(0, 40);
    }
  }
}

}  // namespace
