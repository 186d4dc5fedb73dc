// Starting and stopping the server as the app and the program do.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <vector>

#include "TestServer.h"
#include "server/CommandLine.h"

namespace {

using namespace std::chrono_literals;

// Stops on another thread, so that a stop which hangs is reported when the limit passes. The limit
// is generous: far below the keep-alive the tests set, far above any real stop.
bool stopsWithin(kvserver::Server& s, std::chrono::seconds limit = 20s) {
  // The async policy forces a real thread. A deferred call would not begin until someone asked for
  // its result, and wait_for would never report it ready.
  auto done = std::async(std::launch::async, [&s] { s.stop(); });
  if (done.wait_for(limit) == std::future_status::ready) return true;
  ADD_FAILURE() << "stop still waits after " << limit.count() << " s";
  // Leaving the function destroys the future, which blocks until the stop ends. The message is
  // flushed before that, or it could stay in the buffer for as long as the stop hangs.
  std::fflush(stdout);
  return false;  // once the stop is over: the future waits for it
}

size_t count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

TEST(Lifecycle, PortZeroPicksAFreePortAndStopEndsServing) {
  // Both servers run at the same time, so they can't share one fixed port.
  TestServer a, b;
  ASSERT_TRUE(a.started()) << a.error();
  ASSERT_TRUE(b.started()) << b.error();
  EXPECT_NE(a.server().port(), 0);
  EXPECT_NE(a.server().port(), b.server().port());
  EXPECT_EQ(a.server().baseUrl(), "http://127.0.0.1:" + std::to_string(a.server().port()));

  auto c = a.client();
  c.set_keep_alive(true);
  ASSERT_EQ(c.Get("/")->status, 200);  // the connection stays open...
  a.server().stop();                   // ...and stop does not wait for the client
  EXPECT_FALSE(a.server().running());
  // This needs a client of its own, since c is tied to the address of the stopped server.
  httplib::Client late("http://127.0.0.1:" + std::to_string(b.server().port()));
  EXPECT_EQ(late.Get("/")->status, 200);  // the other server is untouched
}

TEST(Lifecycle, StopClosesIdleConnectionsAtOnce) {
  kvserver::ServerOptions o;
  // This is far longer than the 20 seconds stopsWithin allows, so a stop that waited for idle
  // connections to expire would be reported.
  o.keepAliveSeconds = 120;
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  auto used = ts.client();
  used.set_keep_alive(true);
  ASSERT_EQ(used.Get("/")->status, 200);     // kept open for the next request
  RawConnection silent(ts.server().port());  // connected, no request yet
  ASSERT_TRUE(silent.connected());

  EXPECT_TRUE(stopsWithin(ts.server()));
  EXPECT_FALSE(ts.server().running());
  // An empty result means the connection was closed without a word; an error answer such as a 408
  // would show up here as text.
  EXPECT_EQ(silent.readAll(), "");  // closed, not left hanging
  // Neither the kept connection nor a new one can work now, as nothing listens on the port any
  // more.
  EXPECT_FALSE(used.Get("/"));
}

TEST(Lifecycle, AnswersTheFirstRequestAndStopsRightAfterStart) {
  kvserver::ServerOptions o;
  o.keepAliveSeconds = 120;
  // The outcome can depend on how the threads happen to be scheduled, so several rounds give a
  // race more chances to show.
  for (int i = 0; i < 3; ++i) {
    TestServer first(o);
    ASSERT_TRUE(first.started()) << first.error();
    // Content is read on the server's thread; the first request already sees all of it.
    auto res = first.client().Get("/xml/demoSongList.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Status 200 alone proves little, because a server without content answers 200 as well. A file
    // name in the body shows that the list was really loaded.
    EXPECT_NE(res->body.find(".mp3"), std::string::npos) << res->body;

    TestServer idle(o);
    ASSERT_TRUE(idle.started()) << idle.error();
    EXPECT_TRUE(stopsWithin(idle.server()));  // maybe before its accept loop began
    EXPECT_FALSE(idle.server().running());
  }
}

TEST(Lifecycle, OneConnectionCarriesPipelinedRequests) {
  // The mutex and the vector are declared before the server, so they are destroyed after it and
  // outlive any call to the log function, which refers to both.
  std::mutex m;
  std::vector<std::string> lines;
  kvserver::ServerOptions o;
  o.log = [&](std::string_view line) {
    std::lock_guard lock(m);
    // The view is copied into a string, because the text it points to need not last beyond the
    // call.
    lines.emplace_back(line);
  };
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  RawConnection c(ts.server().port());
  ASSERT_TRUE(c.connected());
  // Both requests in one write: the second is already read ahead while the first is answered.
  ASSERT_TRUE(
      c.send("GET /brivvle HTTP/1.1\r\nHost: a\r\n\r\n"
             "GET /brivvle/ HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
  // The second request asks for the connection to be closed, which lets readAll finish. The path
  // without the slash is redirected with 301, the one with it is answered 200, so each status must
  // occur once.
  const std::string answers = c.readAll();
  EXPECT_EQ(count(answers, "HTTP/1.1 301"), 1u) << answers;
  EXPECT_EQ(count(answers, "HTTP/1.1 200"), 1u) << answers;
  // Stop comes before the lock. The other way round, a server thread that logs while stopping
  // would wait for the mutex, and stop could in turn wait for that thread.
  ts.server().stop();
  std::lock_guard lock(m);
  size_t requests = 0;
  for (const std::string& l : lines) {
    // This text matches both requests, since /brivvle is also the beginning of /brivvle/; other
    // log lines are passed over.
    if (l.find(" GET /brivvle") == std::string::npos) continue;
    ++requests;
    EXPECT_NE(l.find(" 127.0.0.1 GET "), std::string::npos) << l;  // the client's address
  }
  EXPECT_EQ(requests, 2u);
}

TEST(Lifecycle, StartFailsClearly) {
  kvserver::ServerOptions noData;
  noData.dataDir = "";
  kvserver::Server s(noData);
  std::string error;
  EXPECT_FALSE(s.start(&error));
  EXPECT_NE(error.find("data folder"), std::string::npos);

  TestServer first;
  ASSERT_TRUE(first.started());
  // The second server gets a valid data folder, so the port that the first one holds is what makes
  // its start fail.
  const auto dir = TestServer::makeTempDir("kv-server-data");
  kvserver::ServerOptions taken;
  taken.dataDir = dir;
  taken.port = first.server().port();
  kvserver::Server second(taken);
  EXPECT_FALSE(second.start(&error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, Options) {
  using kvserver::CommandLine;
  struct Case {
    std::vector<std::string> args;
    CommandLine::Action action;
    std::string host;
    int port;
    size_t maxUpload;
  };
  // Host, port and upload size are compared for Run rows only; in the Fail and Help rows they are
  // fillers.
  const std::vector<Case> cases = {
      {{}, CommandLine::Action::Run, "127.0.0.1", 8080, 50},
      {{"--listen", "0.0.0.0:9000"}, CommandLine::Action::Run, "0.0.0.0", 9000, 50},
      {{"--listen", "[::1]:0"}, CommandLine::Action::Run, "::1", 0, 50},
      {{"--listen", ":8081", "--max-upload-mb", "5"}, CommandLine::Action::Run, "0.0.0.0", 8081, 5},
      {{"--listen", "localhost"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--listen", "h:70000"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--max-upload-mb", "0"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--max-upload-mb", "12abc"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--data-dir"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--bogus"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--public-url", "ftp://x"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--trusted-proxy", "proxy.example.org"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--upload-quota-mb", "-1"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--max-connections", "3"}, CommandLine::Action::Fail, "", 0, 0},
      {{"--help"}, CommandLine::Action::Help, "", 0, 0},
  };
  for (const Case& k : cases) {
    const CommandLine::Result r = CommandLine::parse(k.args, "", "/home/u");
    // The test ends at a wrong action, because that action decides which of the checks below make
    // sense.
    ASSERT_EQ(r.action, k.action) << (k.args.empty() ? "" : k.args[0]) << " " << r.message;
    if (k.action == CommandLine::Action::Run) {
      EXPECT_EQ(r.options.host, k.host);
      EXPECT_EQ(r.options.port, k.port);
      EXPECT_EQ(r.options.maxUploadMiB, k.maxUpload);
      EXPECT_EQ(r.options.dataDir, "/home/u/.local/share/kelvor-server");
      EXPECT_EQ(r.options.contentDir, KV_DEFAULT_CONTENT_DIR);
      EXPECT_EQ(r.options.uploadQuotaMiBPerHour, 200u);
    } else {
      // Help has to bring a text just as a failure does.
      EXPECT_FALSE(r.message.empty());
    }
  }
  // A second argument that isn't empty replaces the .local/share folder under the home folder,
  // which is the third.
  EXPECT_EQ(CommandLine::parse({}, "/xdg", "/home/u").options.dataDir, "/xdg/kelvor-server");
  // Both base folders are empty here, yet parsing succeeds because --data-dir names the folder
  // outright.
  const auto withDirs = CommandLine::parse(
      {"--data-dir", "/srv/kv", "--content-dir", "/srv/c", "--list-uploads"}, "", "");
  EXPECT_EQ(withDirs.options.dataDir, "/srv/kv");
  EXPECT_EQ(withDirs.options.contentDir, "/srv/c");
  EXPECT_TRUE(withDirs.options.listUploads);
  const auto hosted = CommandLine::parse(
      {"--trusted-proxy", "127.0.0.1", "--upload-quota-mb", "0", "--max-connections", "4096"}, "",
      "/home/u");
  EXPECT_EQ(hosted.options.trustedProxy, "127.0.0.1");
  // Zero is a valid quota and is kept as given, while --max-upload-mb refuses it and a negative
  // quota fails.
  EXPECT_EQ(hosted.options.uploadQuotaMiBPerHour, 0u);
  EXPECT_EQ(hosted.options.maxConnections, 4096u);
  EXPECT_EQ(CommandLine::parse({}, "", "").action, CommandLine::Action::Fail);  // no folder known
}

}  // namespace
