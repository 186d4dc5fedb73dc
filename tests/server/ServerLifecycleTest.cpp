// Starting and stopping the server as the app and the program do.
#include <gtest/gtest.h>

#include "TestServer.h"
#include "server/CommandLine.h"

namespace {

TEST(Lifecycle, PortZeroPicksAFreePortAndStopEndsServing) {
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
  httplib::Client late("http://127.0.0.1:" + std::to_string(b.server().port()));
  EXPECT_EQ(late.Get("/")->status, 200);  // the other server is untouched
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
      {{"--help"}, CommandLine::Action::Help, "", 0, 0},
  };
  for (const Case& k : cases) {
    const CommandLine::Result r = CommandLine::parse(k.args, "", "/home/u");
    ASSERT_EQ(r.action, k.action) << (k.args.empty() ? "" : k.args[0]) << " " << r.message;
    if (k.action == CommandLine::Action::Run) {
      EXPECT_EQ(r.options.host, k.host);
      EXPECT_EQ(r.options.port, k.port);
      EXPECT_EQ(r.options.maxUploadMiB, k.maxUpload);
      EXPECT_EQ(r.options.dataDir, "/home/u/.local/share/kelvor-server");
      EXPECT_EQ(r.options.contentDir, KV_DEFAULT_CONTENT_DIR);
    } else {
      EXPECT_FALSE(r.message.empty());
    }
  }
  EXPECT_EQ(CommandLine::parse({}, "/xdg", "/home/u").options.dataDir, "/xdg/kelvor-server");
  const auto withDirs = CommandLine::parse(
      {"--data-dir", "/srv/kv", "--content-dir", "/srv/c", "--list-uploads"}, "", "");
  EXPECT_EQ(withDirs.options.dataDir, "/srv/kv");
  EXPECT_EQ(withDirs.options.contentDir, "/srv/c");
  EXPECT_TRUE(withDirs.options.listUploads);
  EXPECT_EQ(CommandLine::parse({}, "", "").action, CommandLine::Action::Fail);  // no folder known
}

}  // namespace
