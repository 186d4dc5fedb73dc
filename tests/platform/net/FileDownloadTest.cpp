#include "NetFixture.h"
#include "platform/net/FileDownload.h"
#include "platform/system/Files.h"
#include "platform/core/Ref.h"

namespace kvtest {
namespace {

using platform::FileDownload;
using platform::Files;
using platform::make;
using platform::Ref;

class FileDownloadTest : public NetTest {};

TEST_F(FileDownloadTest, WritesTheWholeFileAndReportsProgress) {
  for (const char* route : {"/big", "/big-chunked"}) {
    SCOPED_TRACE(route);
    std::string dest = path("song.mp3");
    Files::removeFile(dest);
    auto dl = make<FileDownload>();
    EventLog log;
    log.watch(*dl);
    dl->start(server_.url(route), dest);
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));

    EXPECT_EQ(log.types, (std::vector<std::string>{"open", "progress", "complete"}));
    EXPECT_EQ(log.lastLoaded, kBig);
    EXPECT_EQ(log.lastTotal, kBig);  // known at the end even without a declared length
    auto bytes = Files::readFile(dest);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == payload(kBig));
    EXPECT_EQ(folderNames(), std::vector<std::string>{"song.mp3"});  // no temporary left
    EXPECT_EQ(dl->status(), 200);
  }
}

TEST_F(FileDownloadTest, FailuresEndInTheErrorEventAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::string url;
    int code;
    const char* why = "";  // part of the error text, where the reason matters
    const char* body = "";  // the server's explanation, kept for the caller
  };
  const Case cases[] = {
      {"not found", server_.url("/missing"), 404, "404", "not here"},
      {"server error without a body", server_.url("/empty-500"), 500},
      {"connection refused", refusedUrl(), 0},
      {"server never answers", server_.url("/hang"), 0},
      {"server stops in the middle", server_.url("/stall"), 0},
      {"redirect to a file address", server_.url("/to-file"), 0, "rotocol"},
      {"redirect to another scheme", server_.url("/to-ftp"), 0, "rotocol"},
      {"more than five redirects", server_.url("/r/6"), 0, "edirect"},
      {"address of another scheme", "ftp://127.0.0.1/song.mp3", 0, "rotocol"},
      {"script address", "javascript:alert(1)", 0, "rotocol"},
      {"missing local file", Files::fileUrl(path("nothing here.mp3")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dest = path("out.mp3");
    auto dl = make<FileDownload>();
    EventLog log;
    log.watch(*dl);
    dl->start(c.url, dest);
    // The stall rule is 1 s in these tests.
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }, 8));
    pumpFor(0.05);
    EXPECT_EQ(log.types.back(), "error");
    EXPECT_EQ(log.count("error"), 1);
    EXPECT_EQ(log.count("complete"), 0);
    EXPECT_EQ(log.errorCode, c.code);
    EXPECT_FALSE(log.errorText.empty());
    EXPECT_NE(log.errorText.find(c.why), std::string::npos) << log.errorText;
    EXPECT_EQ(dl->errorBody(), c.body);
    EXPECT_FALSE(dl->running());
    EXPECT_TRUE(folderNames().empty());
  }
}

TEST_F(FileDownloadTest, FiveRedirectsAreFollowed) {
  auto dl = make<FileDownload>();
  EventLog log;
  log.watch(*dl);
  dl->start(server_.url("/r/5"), path("r.txt"));
  ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
  EXPECT_EQ(log.types.back(), "complete");
  EXPECT_EQ(Files::readText(path("r.txt")), "arrived");
}

TEST_F(FileDownloadTest, FailedDownloadKeepsTheEarlierFile) {
  std::string dest = path("kept.mp3");
  ASSERT_TRUE(Files::writeText(dest, "earlier copy"));
  auto dl = make<FileDownload>();
  EventLog log;
  log.watch(*dl);
  dl->start(server_.url("/stall"), dest);
  ASSERT_TRUE(pumpUntil([&] { return log.ended(); }, 8));
  EXPECT_EQ(log.types.back(), "error");
  EXPECT_EQ(Files::readText(dest), "earlier copy");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"kept.mp3"});
}

TEST_F(FileDownloadTest, AnswerOverTheSizeLimitFails) {
  platform::HttpSettings::app().maxResponseBytes = 4096;
  struct Case {
    std::string route;
    bool ok;
  };
  const Case cases[] = {
      {"/sized?n=4096", true},
      {"/sized?n=4097", false},
      {"/sized-chunked?n=4096", true},
      {"/sized-chunked?n=10000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    std::string dest = path("limited");
    Files::removeFile(dest);
    auto dl = make<FileDownload>();
    EventLog log;
    log.watch(*dl);
    dl->start(server_.url(c.route), dest);
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(log.types.back(), c.ok ? "complete" : "error");
    EXPECT_EQ(Files::exists(dest), c.ok);
  }
}

TEST_F(FileDownloadTest, CopiesALocalFileByItsUrl) {
  std::string src = path("My Song \xC3\xA9t\xC3\xA9 #1.mp3");
  ASSERT_TRUE(Files::writeText(src, payload(100000)));
  auto dl = make<FileDownload>();
  EventLog log;
  log.watch(*dl);
  dl->start(Files::fileUrl(src), path("copy.mp3"));
  ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
  EXPECT_EQ(log.types, (std::vector<std::string>{"open", "progress", "complete"}));
  EXPECT_EQ(log.lastTotal, 100000);
  EXPECT_EQ(Files::readText(path("copy.mp3")), payload(100000));
}

TEST_F(FileDownloadTest, CancelStopsAndNothingFollows) {
  std::string dest = path("cancelled.mp3");
  auto dl = make<FileDownload>();
  EventLog log;
  log.watch(*dl);
  dl->start(server_.url("/stall"), dest);
  ASSERT_TRUE(pumpUntil([&] { return log.progress > 0; }));
  dl->cancel();
  EXPECT_FALSE(dl->running());
  auto seen = log.types;
  pumpFor(1.5);  // past the stall limit: a transfer still running would fail now
  EXPECT_EQ(log.types, seen);
  EXPECT_TRUE(folderNames().empty());

  // Cancelled from its own listener, before any byte.
  auto dl2 = make<FileDownload>();
  EventLog log2;
  log2.watch(*dl2);
  auto sub = dl2->on(FileDownload::OPEN, [&](platform::Event&) { dl2->cancel(); });
  dl2->start(server_.url("/big"), dest);
  pumpFor(0.3);
  EXPECT_EQ(log2.types, std::vector<std::string>{"open"});
  EXPECT_TRUE(folderNames().empty());
}

TEST_F(FileDownloadTest, DroppingTheLastReferenceStopsIt) {
  Ref<FileDownload> dl = make<FileDownload>();
  EventLog log;
  log.watch(*dl);
  // The owner lets go in the middle of a progress report.
  auto sub = dl->on(FileDownload::PROGRESS, [&](platform::Event&) { dl = nullptr; });
  dl->start(server_.url("/stall"), path("dropped.mp3"));
  ASSERT_TRUE(pumpUntil([&] { return !dl; }));
  pumpFor(0.2);
  EXPECT_EQ(log.types, (std::vector<std::string>{"open", "progress"}));
  EXPECT_EQ(platform::HttpEngine::instance().activeCount(), 0u);
  EXPECT_TRUE(folderNames().empty());
}

}  // namespace
}  // namespace kvtest
