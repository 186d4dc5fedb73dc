// Downloads into the cache folder against a real web server: numbered names that survive a
// restart and never overwrite a file, the whole file in place before "complete", and
// failures (a 404, a server that stops mid-body, a cancel) that leave nothing behind and
// carry the platform's text.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/AppFolders.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "assets/DownloadEvent.h"
#include "assets/Downloader.h"
#include "platform/core/ProgressEvent.h"
#include "platform/core/Ref.h"
#include "platform/net/HttpSettings.h"
#include "platform/system/Files.h"
#include "platform/testing/Driver.h"

namespace {

using assets::Downloader;
using assets::DownloadEvent;
using platform::Event;
using platform::Files;

// 256 KiB is exactly 16 chunks of 16 KiB.
constexpr std::size_t kSongSize = 256 * 1024;
constexpr std::size_t kChunk = 16 * 1024;

std::string songBytes() {
  std::string s(kSongSize, '\0');
  // i * 7 alone repeats every 256 bytes, which would make all chunks alike. Adding i / 251 shifts
  // the pattern: byte 0 is 0 but byte 16384, the first of the second chunk, is 65, so a repeated
  // or swapped chunk shows.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return s;
}

// /song.mp3 in chunks with its length; /missing.mp3 a 404 with an explanation;
// /cut.mp3 promises more than it sends and hangs up; /slow.mp3 sends one chunk, then waits
// for release().
class SongServer {
 public:
  SongServer() : song_(songBytes()) {
    // One request per connection, so stopping never waits for an idle one.
    server_.set_keep_alive_max_count(1);
    server_.Get("/song.mp3", [this](const httplib::Request&, httplib::Response& res) {
      // httplib calls the provider again with a growing offset until the stated length has been
      // written, so one call needs to send only one chunk.
      res.set_content_provider(song_.size(), "audio/mpeg",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 std::size_t n = std::min(kChunk, song_.size() - offset);
                                 return sink.write(song_.data() + offset, n);
                               });
    });
    server_.Get("/missing.mp3", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such song", "text/plain");
    });
    server_.Get("/cut.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(song_.size(), "audio/mpeg",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // Offsets 0, 16384 and 32768 are served, so 49152 of the promised
                                 // 262144 bytes go out before false makes httplib drop the
                                 // connection.
                                 if (offset >= 3 * kChunk) return false;  // hangs up
                                 return sink.write(song_.data() + offset, kChunk);
                               });
    });
    server_.Get("/slow.mp3", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(song_.size(), "audio/mpeg",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // At offset 0 the loop is skipped and the first chunk leaves at
                                 // once. A later call checks the flag every 10 ms and gives up
                                 // waiting after 1000 rounds, about 10 seconds, so a forgotten
                                 // release() cannot block it for good.
                                 for (int i = 0; offset > 0 && !released_ && i < 1000; ++i)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                 std::size_t n = std::min(kChunk, song_.size() - offset);
                                 return sink.write(song_.data() + offset, n);
                               });
    });
    // Binding to whatever port is free keeps test runs from colliding, and doing it before the
    // thread starts means the port is known for url().
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until stop(), hence the thread. The constructor then waits until
    // the server runs, so no request or stop() can come ahead of it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: a /slow.mp3 handler still waiting would hold up the shutdown, so it is
  // released first. The thread is joined last because destroying a joinable std::thread ends the
  // program.
  ~SongServer() {
    release();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  const std::string& song() const { return song_; }
  // Set by the test's thread and read by a handler's, hence the atomic. It is not set back, so
  // later /slow.mp3 requests run straight through.
  void release() { released_ = true; }

 private:
  std::string song_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> released_{false};
};

// What a caller sees: event types in order, progress figures, and the download events.
struct Watcher {
  // Call this before download(), or early events are missed. The handlers keep pointers to this
  // Watcher and to d, so neither may go away while events can still arrive.
  void watch(Downloader& d) {
    for (const char* type : {Downloader::OPEN, Downloader::COMPLETE})
      subs.push_back(d.on(type, [this, &d, type](Event&) {
        types.push_back(type);
        // The file is read inside the handler, so one that becomes whole only afterwards is
        // caught. An unreadable file counts as empty and fails the later comparison.
        if (std::string(type) == Downloader::COMPLETE)
          fileAtComplete = Files::readText(d.destination()).value_or("");
      }));
    subs.push_back(d.on(Downloader::PROGRESS, [this](Event& e) {
      auto& p = static_cast<platform::ProgressEvent&>(e);
      // The number of progress events depends on how the bytes arrive, so only the first of a run
      // is listed and the order can be compared exactly.
      if (types.empty() || types.back() != Downloader::PROGRESS)
        types.push_back(Downloader::PROGRESS);
      progress.emplace_back(p.bytesLoaded, p.bytesTotal);
    }));
    for (const char* type : {DownloadEvent::DOWNLOAD_COMPLETE, DownloadEvent::ERROR})
      subs.push_back(d.on(type, [this](Event& e) {
        types.push_back(e.type());
        // A copy is kept so the fields can be checked after the handler has returned.
        results.push_back(static_cast<DownloadEvent&>(e));
      }));
  }
  // True after a success or an error alike, so a test must still look at the type or the file. It
  // stays true, so a second download can be awaited only if the first reported no result.
  bool ended() const { return !results.empty(); }

  std::vector<std::string> types;  // a run of progress events counts once
  std::vector<std::pair<double, double>> progress;
  std::vector<DownloadEvent> results;
  std::string fileAtComplete;
  std::vector<platform::Subscription> subs;
};

class DownloaderTest : public AppFolders {
 protected:
  void SetUp() override {
    AppFolders::SetUp();
    platform::HttpSettings::app().connectTimeoutMs = 2000;
  }
  // The folder must exist, since directory_iterator throws on a missing one; the tests ask for a
  // numbered name first. The order of the names is unspecified.
  std::vector<std::string> filesInSaveFolder() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(Downloader::SAVE_FOLDER()))
      names.push_back(e.path().filename().string());
    return names;
  }
  // Spells the folder out instead of asking SAVE_FOLDER(), so a changed location fails the test.
  std::string inSaveFolder(const std::string& name) { return cacheDir + "/kelvor/" + name; }
};

TEST_F(DownloaderTest, NumberedFilesCountOnAcrossRestartsAndPassOverTakenNames) {
  EXPECT_EQ(Downloader::nextIncrementedFile(".mp3"), inSaveFolder("1.mp3"));
  EXPECT_TRUE(Files::isFolder(cacheDir + "/kelvor"));
  EXPECT_EQ(Downloader::nextIncrementedFile(".mp3"), inSaveFolder("2.mp3"));
  // The next start of the program opens the store afresh.
  platform::KeyValueStore::closeShared();
  // One counter serves all endings: .wav gets 3 although no 1.wav or 2.wav exists.
  EXPECT_EQ(Downloader::nextIncrementedFile(".wav"), inSaveFolder("3.wav"));
  // The store holds the last number handed out, not the next one.
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::transcriberFileIncrement), "3");

  // A lost store must not lead to a recording being overwritten.
  Files::writeText(inSaveFolder("1.mp3"), "a take");
  Files::writeText(inSaveFolder("2.mp3"), "another");
  Utils::setStoredValue(StoredKeys::transcriberFileIncrement, "");
  // With the counter emptied, 1.mp3 and 2.mp3 are found on disk and passed over.
  EXPECT_EQ(Downloader::nextIncrementedFile(".mp3"), inSaveFolder("3.mp3"));
  EXPECT_EQ(Files::readText(inSaveFolder("1.mp3")).value_or(""), "a take");

  Utils::setStoredValue(StoredKeys::transcriberFileIncrement, "garbage");
  // Text that is no number starts the count afresh. 1.ogg is free although 1.mp3 exists, because
  // the whole name counts, ending included.
  EXPECT_EQ(Downloader::nextIncrementedFile(".ogg"), inSaveFolder("1.ogg"));
  EXPECT_EQ(Downloader::nextIncrementedFile("/../../escape"), "") << "names stay in the folder";
}

TEST_F(DownloaderTest, DownloadPutsTheWholeFileInPlaceBeforeItCompletes) {
  SongServer server;
  platform::testing::Driver driver;
  const std::string dest = Downloader::nextIncrementedFile(".mp3");
  EXPECT_FALSE(Downloader::fileExists(dest));

  auto d = platform::make<Downloader>();
  Watcher w;
  w.watch(*d);
  d->download(server.url("/song.mp3"), dest);
  ASSERT_TRUE(driver.runUntil([&] { return w.ended(); }));
  // The extra 100 ms gives a stray second result time to arrive before the counts below.
  driver.advance(100);

  const std::vector<std::string> order = {Downloader::OPEN, Downloader::PROGRESS,
                                          Downloader::COMPLETE, DownloadEvent::DOWNLOAD_COMPLETE};
  EXPECT_EQ(w.types, order);
  ASSERT_FALSE(w.progress.empty());
  EXPECT_EQ(w.progress.back(), std::make_pair(double(kSongSize), double(kSongSize)));
  // EXPECT_EQ would print both 256 KiB strings on a failure.
  EXPECT_TRUE(w.fileAtComplete == server.song()) << "complete came before the file was whole";

  ASSERT_EQ(w.results.size(), 1u);
  const DownloadEvent& done = w.results[0];
  EXPECT_EQ(done.url, server.url("/song.mp3"));
  EXPECT_EQ(done.file, dest);
  EXPECT_EQ(done.message, "");
  EXPECT_EQ(done.toString(),
            "[DownloadEvent type=\"DownloadComplete\" bubbles=false cancelable=false]: " +
                server.url("/song.mp3") + " -> " + Files::fileUrl(dest));
  EXPECT_TRUE(Downloader::fileExists(dest));
  // A file URL is accepted as well as a plain path.
  EXPECT_TRUE(Downloader::fileExists(Files::fileUrl(dest)));
  EXPECT_EQ(filesInSaveFolder(), std::vector<std::string>{"1.mp3"}) << "nothing else left behind";
}

TEST_F(DownloaderTest, FailedDownloadLeavesNoFileAndSaysWhy) {
  SongServer server;
  struct Case {
    const char* name;
    const char* path;
    const char* text;  // part of the platform's text
  };
  const Case cases[] = {
      {"a missing song", "/missing.mp3", "HTTP status 404"},
      {"a server that hangs up mid-song", "/cut.mp3", "partial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::Driver driver;
    const std::string dest = Downloader::nextIncrementedFile(".mp3");
    auto d = platform::make<Downloader>();
    Watcher w;
    w.watch(*d);
    d->download(server.url(c.path), dest);
    ASSERT_TRUE(driver.runUntil([&] { return w.ended(); }));
    driver.advance(100);

    ASSERT_EQ(w.results.size(), 1u);
    EXPECT_EQ(w.results[0].type(), DownloadEvent::ERROR);
    EXPECT_EQ(w.results[0].url, server.url(c.path));
    EXPECT_EQ(w.results[0].file, dest);
    EXPECT_NE(w.results[0].message.find(c.text), std::string::npos) << w.results[0].message;
    // Opening and progress may well come before the failure; only COMPLETE is ruled out.
    EXPECT_EQ(std::count(w.types.begin(), w.types.end(), Downloader::COMPLETE), 0);
    EXPECT_FALSE(Downloader::fileExists(dest));
    // The message is built only when the check fails, and then there is at least one name, so [0]
    // is valid.
    EXPECT_TRUE(filesInSaveFolder().empty()) << filesInSaveFolder()[0];
    EXPECT_NE(console().find(w.results[0].message), std::string::npos) << console();
  }
}

TEST_F(DownloaderTest, CancelStopsTheTransferAndDeletesTheFile) {
  SongServer server;
  platform::testing::Driver driver;
  const std::string dest = Downloader::nextIncrementedFile(".mp3");
  auto d = platform::make<Downloader>();
  Watcher w;
  w.watch(*d);
  d->download(server.url("/slow.mp3"), dest);
  // By the first progress event the server is holding back the rest, so the cancel lands in the
  // middle of the transfer.
  ASSERT_TRUE(driver.runUntil([&] { return !w.progress.empty(); }));
  d->cancel();
  EXPECT_EQ(d->destination(), "");
  // Lets the server send the rest, so that a transfer still alive after the cancel would show
  // itself within the next 500 ms.
  server.release();
  driver.advance(500);
  EXPECT_FALSE(w.ended()) << "a cancelled transfer raises nothing more";
  EXPECT_TRUE(filesInSaveFolder().empty());

  // A finished download that is cancelled loses its file.
  const std::string second = Downloader::nextIncrementedFile(".mp3");
  // The same Downloader and Watcher serve again: the cancelled transfer left no result, so ended()
  // is still false and can be waited on.
  d->download(server.url("/song.mp3"), second);
  ASSERT_TRUE(driver.runUntil([&] { return w.ended(); }));
  // ended() is also true after an error, so this makes sure there is a file for the cancel to
  // delete.
  ASSERT_TRUE(Downloader::fileExists(second));
  d->cancel();
  EXPECT_FALSE(Downloader::fileExists(second));
}

}  // namespace
