/*
 * Runs downloads against the fixture's local server and checks the events they send, the file they
 * leave and the folder around it. The pattern is the same throughout: an EventLog watches the
 * download before start(), pumpUntil() turns the app loop until a final event, and then the log
 * and folder are compared. Because the whole folder is listed, a forgotten temporary file fails a
 * test as surely as a wrong result does.
 */
#include "NetFixture.h"
#include "platform/core/Ref.h"
#include "platform/net/FileDownload.h"
#include "platform/system/Files.h"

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
    // Both routes write to the same path, so the file of the first round must go, or it could pass
    // for the result of the second.
    Files::removeFile(dest);
    auto dl = make<FileDownload>();
    EventLog log;
    log.watch(*dl);
    dl->start(server_.url(route), dest);
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));

    // EventLog folds progress reports that follow one another into one entry, so this list is the
    // same however many pieces the body arrives in.
    EXPECT_EQ(log.types, (std::vector<std::string>{"open", "progress", "complete"}));
    // kBig is 3145745 bytes: in the chunked route that makes 48 pieces of 65536 and a last one of
    // 17, so a lost tail shows in the count.
    EXPECT_EQ(log.lastLoaded, kBig);
    EXPECT_EQ(log.lastTotal, kBig);  // known at the end even without a declared length
    auto bytes = Files::readFile(dest);
    ASSERT_TRUE(bytes);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of binary data on a
    // mismatch.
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
    const char* why = "";   // part of the error text, where the reason matters
    const char* body = "";  // the server's explanation, kept for the caller
  };
  // The code is the HTTP status when the server's answer is itself the failure, as with 404 and
  // 500. It is 0 when the transfer fails in another way: /cut promises 1000 bytes and breaks off
  // after 16, and a refused redirect never reaches a final answer.
  const Case cases[] = {
      {"not found", server_.url("/missing"), 404, "404", "not here"},
      {"server error without a body", server_.url("/empty-500"), 500},
      {"connection refused", refusedUrl(), 0, "connect"},
      {"connection lost in the middle", server_.url("/cut"), 0},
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
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    // The first final event ends the wait, so a second error or a late complete could only show up
    // in these extra turns.
    pumpTurns();
    EXPECT_EQ(log.types.back(), "error");
    EXPECT_EQ(log.count("error"), 1);
    EXPECT_EQ(log.count("complete"), 0);
    EXPECT_EQ(log.errorCode, c.code);
    EXPECT_FALSE(log.errorText.empty());
    // Patterns such as "rotocol" and "edirect" leave out the first letter, so they match with or
    // without a capital.
    EXPECT_NE(log.errorText.find(c.why), std::string::npos) << log.errorText;
    EXPECT_EQ(dl->errorBody(), c.body);
    EXPECT_FALSE(dl->running());
    // The cases share one folder, so a leftover here would also fail the cases after it.
    EXPECT_TRUE(folderNames().empty());
  }
}

// libcurl never gives up on a server that accepted and then went quiet; the stall rule
// does. Both servers wait out the same limit, so they run side by side.
TEST_F(FileDownloadTest, QuietServersFailByTheStallRule) {
  struct Case {
    const char* name;
    const char* route;
    Ref<FileDownload> dl;
    EventLog log;
  };
  Case cases[] = {
      {"server never answers", "/hang", make<FileDownload>(), {}},
      {"server stops in the middle", "/stall", make<FileDownload>(), {}},
  };
  int n = 0;
  for (auto& c : cases) {
    // The listeners hold the address of the log, so each log is watched in its final place in the
    // array and must not be copied or moved afterwards.
    c.log.watch(*c.dl);
    c.dl->start(server_.url(c.route), path("quiet" + std::to_string(n++) + ".mp3"));
  }
  // The time limits must keep their order: the fixture's stall limit is 1 second, this wait ends
  // after 10, and the server's hang() lasts up to 30. That way the client's own rule ends the
  // transfer, not the server.
  ASSERT_TRUE(pumpUntil([&] { return cases[0].log.ended() && cases[1].log.ended(); }));
  pumpTurns();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.log.types.back(), "error");
    EXPECT_EQ(c.log.count("error"), 1);
    EXPECT_EQ(c.log.count("complete"), 0);
    EXPECT_EQ(c.log.errorCode, 0);
    EXPECT_FALSE(c.log.errorText.empty());
    EXPECT_FALSE(c.dl->running());
  }
  EXPECT_GT(cases[1].log.progress, 0) << "the stalled server sent a first byte";
  EXPECT_TRUE(folderNames().empty());
}

TEST_F(FileDownloadTest, FiveRedirectsAreFollowed) {
  auto dl = make<FileDownload>();
  EventLog log;
  log.watch(*dl);
  // /r/5 leads to /r/4 and so on down to /r/0, which answers: exactly five redirects. /r/6 in the
  // failure cases needs one more.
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
  dl->start(server_.url("/cut"), dest);
  ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
  EXPECT_EQ(log.types.back(), "error");
  EXPECT_GT(log.progress, 0) << "part of the new copy had arrived";
  // The old file has to survive until the new one is whole, so the download may not write straight
  // into the destination.
  EXPECT_EQ(Files::readText(dest), "earlier copy");
  EXPECT_EQ(folderNames(), std::vector<std::string>{"kept.mp3"});
}

TEST_F(FileDownloadTest, AnswerOverTheSizeLimitFails) {
  platform::HttpSettings::app().maxResponseBytes = 4096;
  struct Case {
    std::string route;
    bool ok;
  };
  // The limit is inclusive: 4096 bytes pass and 4097 fail. The chunked route declares no length,
  // so there the limit can only act on the bytes counted so far: with parts of 1000, it is passed
  // in the fifth.
  const Case cases[] = {
      {"/sized?n=4096", true},
      {"/sized?n=4097", false},
      {"/sized-chunked?n=4096", true},
      {"/sized-chunked?n=10000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    std::string dest = path("limited");
    // Without this, the file from an accepted case would make exists() true for the refused case
    // after it.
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
  // The name has spaces, UTF-8 letters and a #, which would start the fragment of a URL if
  // fileUrl() left it as it is.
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
  // Each cancelled download has a twin left running on the same address: once the twin
  // has ended, the cancelled one would have ended too, had it gone on.
  std::string dest = path("cancelled.mp3");
  auto dl = make<FileDownload>();
  auto twin = make<FileDownload>();
  EventLog log, twinLog;
  log.watch(*dl);
  twinLog.watch(*twin);
  dl->start(server_.url("/held"), dest);
  twin->start(server_.url("/held"), path("twin.mp3"));
  // Both have their first 16 bytes and the server now holds back the rest, so the cancel lands in
  // the middle of a body.
  ASSERT_TRUE(pumpUntil([&] { return log.progress > 0 && twinLog.progress > 0; }));
  dl->cancel();
  EXPECT_FALSE(dl->running());
  auto seen = log.types;
  // The release is permanent for this server: a later hang() returns at once. It frees the twin's
  // handler as well as the cancelled one's.
  server_.releaseHung();
  ASSERT_TRUE(pumpUntil([&] { return twinLog.ended(); }));
  pumpTurns();
  ASSERT_EQ(twinLog.types.back(), "complete");
  EXPECT_EQ(log.types, seen);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"twin.mp3"});

  // Cancelled from its own listener, before any byte.
  Files::removeFile(path("twin.mp3"));
  auto dl2 = make<FileDownload>();
  auto twin2 = make<FileDownload>();
  EventLog log2, twinLog2;
  log2.watch(*dl2);
  twinLog2.watch(*twin2);
  // This cancels from inside the download's own event dispatch. The body must then stay unreported
  // and unwritten, although the twin receives all of it.
  auto sub = dl2->on(FileDownload::OPEN, [&](platform::Event&) { dl2->cancel(); });
  dl2->start(server_.url("/big"), dest);
  twin2->start(server_.url("/big"), path("twin.mp3"));
  ASSERT_TRUE(pumpUntil([&] { return twinLog2.ended(); }));
  pumpTurns();
  ASSERT_EQ(twinLog2.types.back(), "complete");
  EXPECT_EQ(log2.types, std::vector<std::string>{"open"});
  EXPECT_EQ(folderNames(), std::vector<std::string>{"twin.mp3"});
}

TEST_F(FileDownloadTest, DroppingTheLastReferenceStopsIt) {
  Ref<FileDownload> dl = make<FileDownload>();
  EventLog log;
  log.watch(*dl);
  // The owner lets go in the middle of a progress report.
  auto sub = dl->on(FileDownload::PROGRESS, [&](platform::Event&) { dl = nullptr; });
  dl->start(server_.url("/stall"), path("dropped.mp3"));
  ASSERT_TRUE(pumpUntil([&] { return !dl; }));
  pumpTurns();
  EXPECT_EQ(log.types, (std::vector<std::string>{"open", "progress"}));
  // After its single byte /stall stays silent, so the transfer was still open when the owner let
  // go. A count of zero shows that the engine dropped it and did not wait for the stall limit.
  EXPECT_EQ(platform::HttpEngine::instance().activeCount(), 0u);
  EXPECT_TRUE(folderNames().empty());
}

}  // namespace
}  // namespace kvtest
