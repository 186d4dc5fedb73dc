// Songs uploaded the way the Transcriber's save dialog sends them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "TestServer.h"

namespace {

struct UploadAnswer {
  int status = 0;
  std::string message, filename;
};

UploadAnswer upload(httplib::Client& c, const std::string& query, const std::string& body,
                    const std::string& type = "application/octet-stream") {
  auto res = c.Post("/php/uploadSong.php?" + query, body, type.c_str());
  UploadAnswer a;
  if (!res) return a;
  a.status = res->status;
  const auto json = nlohmann::json::parse(res->body, nullptr, false);
  if (json.is_object()) {
    a.message = json.value("message", "");
    a.filename = json.value("filename", "");
  }
  return a;
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
    names.push_back(std::filesystem::relative(e.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Upload, StoresTheSongUnderAGeneratedNameWithItsArtistAndTitle) {
  kvserver::ServerOptions o;
  o.listUploads = true;
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  auto c = ts.client();
  const std::string mp3 = TestServer::someMp3();
  // Encoded as the app does: %XX below 256, %uXXXX above (surrogate pairs), '+' left as it is.
  const UploadAnswer a =
      upload(c, "filename=my%20song.mp3&artist=A%20%26%20B&songName=Caf%E9%20%uD83C%uDFB5+1", mp3);
  ASSERT_EQ(a.status, 200);
  EXPECT_FALSE(a.message.empty());
  EXPECT_TRUE(isGeneratedName(a.filename)) << a.filename;
  EXPECT_EQ(TestServer::readFile(ts.uploadDir() / a.filename), mp3);
  EXPECT_EQ(filesIn(ts.uploadDir()), std::vector<std::string>{a.filename});

  auto list = c.Get("/xml/demoSongList.php");
  ASSERT_TRUE(list);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(list->body.c_str()));
  const pugi::xml_node track =
      doc.select_node(("//record[track/file='" + a.filename + "']/track").c_str()).node();
  ASSERT_TRUE(track);
  EXPECT_EQ(std::string(track.child("artist").text().get()), "A & B");
  EXPECT_EQ(std::string(track.child("songName").text().get()), "Caf\xc3\xa9 \xf0\x9f\x8e\xb5+1");
  auto back = c.Get("/musicFolder/" + a.filename);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 200);
  EXPECT_EQ(back->body, mp3);
  // Served as exactly what it is said to be, never guessed at by a browser.
  EXPECT_EQ(back->get_header_value("Content-Type"), "audio/mpeg");
  EXPECT_EQ(back->get_header_value("X-Content-Type-Options"), "nosniff");
}

TEST(Upload, UnlistedUploadsStayPrivate) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  const UploadAnswer a = upload(c, "filename=x.mp3&artist=A&songName=S", TestServer::someMp3());
  ASSERT_EQ(a.status, 200);
  auto list = c.Get("/xml/demoSongList.php");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->body.find(a.filename), std::string::npos);
  EXPECT_EQ(c.Get("/musicFolder/" + a.filename)->status, 404);
}

TEST(Upload, RefusesWhatIsNotMp3AndKeepsNothing) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  const std::string mp3 = TestServer::someMp3();
  std::string id3Junk = std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, 'x') +
                        "not audio at all, just words";
  struct Case {
    const char* what;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"text", "hello, this is not a song"},
      {"empty", ""},
      {"zeros", std::string(4096, '\0')},
      {"tag then junk", id3Junk},
      {"first frame cut short", mp3.substr(0, 100)},
      {"frame then junk", mp3.substr(0, 417) + std::string(2000, 'j')},
      {"a web page", "<!DOCTYPE html><html></html>"},
      // Every frame is checked, not only the first ones.
      {"a song then a page", mp3 + "<html><script>alert(1)</script>" + std::string(31000, ' ')},
      {"a song with its last frame cut", mp3.substr(0, mp3.size() - 100)},
  };
  for (const Case& k : cases) {
    const UploadAnswer a = upload(c, "filename=x.mp3&artist=A&songName=S", k.body);
    EXPECT_EQ(a.status, 415) << k.what;
    EXPECT_FALSE(a.message.empty()) << k.what;
    EXPECT_TRUE(a.filename.empty()) << k.what;
  }
  EXPECT_EQ(upload(c, "filename=x.mp3", mp3, "multipart/form-data; boundary=xyz").status, 415);
  EXPECT_TRUE(filesIn(ts.uploadDir()).empty());
  // An ID3v1 tag may end a song.
  const std::string tag = "TAG" + std::string(125, 't');
  EXPECT_EQ(upload(c, "filename=x.mp3&artist=A&songName=S", mp3 + tag).status, 200);
}

// Each client address may send so much an hour; the client is told when to come back.
TEST(Upload, AnHourlyQuotaPerClientAddress) {
  const std::string mp3 = TestServer::someMp3();
  std::atomic<int64_t> offset{0};
  kvserver::ServerOptions o;
  o.uploadQuotaMiBPerHour = 1;
  o.trustedProxy = "127.0.0.1";  // so the test can speak for other addresses
  o.clock = [&] { return std::chrono::system_clock::now() + std::chrono::seconds(offset.load()); };
  TestServer ts(o);
  ASSERT_TRUE(ts.started()) << ts.error();
  auto c = ts.client();
  const auto from = [&](const std::string& address) {
    auto res = c.Post("/php/uploadSong.php?filename=x.mp3&artist=A&songName=S",
                      {{"X-Forwarded-For", address}}, mp3, "application/octet-stream");
    return res ? res->status : 0;
  };
  const size_t fit = (size_t{1} << 20) / mp3.size();
  ASSERT_GE(fit, 2u);
  for (size_t i = 0; i < fit; ++i) ASSERT_EQ(from("192.0.2.1"), 200) << i;
  auto over = c.Post("/php/uploadSong.php?filename=x.mp3&artist=A&songName=S",
                     {{"X-Forwarded-For", "192.0.2.1"}}, mp3, "application/octet-stream");
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 429);
  EXPECT_NE(over->body.find("an hour"), std::string::npos) << over->body;
  const int retry = std::atoi(over->get_header_value("Retry-After").c_str());
  EXPECT_GT(retry, 0);
  EXPECT_LE(retry, 3600);
  EXPECT_EQ(filesIn(ts.uploadDir()).size(), fit);  // the refused one left nothing
  // Another client is not affected, and an hour later the first may upload again.
  EXPECT_EQ(from("192.0.2.2"), 200);
  offset = 3601;
  EXPECT_EQ(from("192.0.2.1"), 200);
}

TEST(Upload, RefusesBodiesOverTheLimit) {
  kvserver::ServerOptions o;
  o.maxUploadMiB = 1;
  TestServer ts(o);
  ASSERT_TRUE(ts.started());
  const std::string mp3 = TestServer::someMp3();
  std::string big;
  while (big.size() < 1536 * 1024) big += mp3;  // valid MP3 frames, just too many
  {
    auto c = ts.client();
    const UploadAnswer a = upload(c, "filename=big.mp3", big);
    EXPECT_EQ(a.status, 413);
    EXPECT_FALSE(a.message.empty());
  }
  {
    // Without a length up front (chunked), the limit holds while the body arrives; the server
    // stops reading there, so the client may see its connection closed instead of the answer.
    auto c = ts.client();
    size_t sent = 0;
    auto res = c.Post(
        "/php/uploadSong.php?filename=big.mp3",
        [&](size_t, httplib::DataSink& sink) {
          if (sent >= big.size()) {
            sink.done();
            return true;
          }
          const size_t n = std::min<size_t>(65536, big.size() - sent);
          sink.write(big.data() + sent, n);
          sent += n;
          return true;
        },
        "application/octet-stream");
    if (res) {
      EXPECT_EQ(res->status, 413);
    }
  }
  {
    auto c = ts.client();
    EXPECT_EQ(upload(c, "filename=small.mp3", mp3).status, 200);  // under the limit is fine
  }
  EXPECT_EQ(filesIn(ts.uploadDir()).size(), 1u);
}

TEST(Upload, ClientFileNamesNeverChooseWhereTheFileGoes) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  const std::string mp3 = TestServer::someMp3();
  const auto before = filesIn(ts.root());
  std::vector<std::string> stored;
  for (const char* name : {"..%2F..%2Fevil.mp3", "../../evil.mp3", "%2Ftmp%2Fevil.mp3",
                           "%2e%2e%2f%2e%2e%2fevil.mp3", "..%5C..%5Cevil.mp3", "evil.mp3%00.txt"}) {
    const UploadAnswer a = upload(c, std::string("filename=") + name + "&artist=A&songName=S", mp3);
    ASSERT_EQ(a.status, 200) << name;
    EXPECT_TRUE(isGeneratedName(a.filename)) << name;
    stored.push_back("data/uploads/" + a.filename);
  }
  // The only new files are the generated ones inside the upload folder.
  std::vector<std::string> expected = before;
  expected.insert(expected.end(), stored.begin(), stored.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesIn(ts.root()), expected);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "evil.mp3"));
}

// Bodies an earlier run was receiving when it ended are removed when the server starts again.
TEST(Upload, LeftoversOfAnEarlierRunAreRemoved) {
  const auto root = TestServer::makeTempDir("kv-server-data");
  kvserver::ServerOptions o;
  o.dataDir = root / "data";
  {
    TestServer first(o);
    ASSERT_TRUE(first.started()) << first.error();
  }
  std::ofstream(o.dataDir / "uploads" / ".incoming-0123456789abcdef01234567") << "half a body";
  {
    TestServer again(o);
    ASSERT_TRUE(again.started()) << again.error();
    auto c = again.client();
    const UploadAnswer a = upload(c, "filename=a.mp3&artist=A&songName=S", TestServer::someMp3());
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(filesIn(again.uploadDir()), std::vector<std::string>{a.filename});
  }
  std::filesystem::remove_all(root);
}

}  // namespace
