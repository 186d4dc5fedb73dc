// The two web pages and the file folders, including every way out of a folder we know of.
#include <gtest/gtest.h>

#include "TestServer.h"

namespace {

TEST(Pages, HomeAndBrivvleAreSmallHtmlPages) {
  TestServer ts;
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  for (const char* path : {"/", "/brivvle/"}) {
    auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_NE(res->body.find("<!DOCTYPE html>"), std::string::npos) << path;
  }
  // The client is not told to follow redirects, so the 301 and its target can be read here instead
  // of the page behind them.
  auto bare = c.Get("/brivvle");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->get_header_value("Location"), "/brivvle/");
  auto missing = c.Get("/no/such/page");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

// A content folder with one loop, a secret beside it and a link inside that points at the secret.
class FolderEscape : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestServer::makeTempDir("kv-content");
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "content/loops/song");
    fs::create_directories(dir_ / "content/music");
    fs::copy_file(TestServer::contentDir() / "loops/neon-steps/kick.mp3",
                  dir_ / "content/loops/song/a.mp3");
    fs::copy_file(TestServer::contentDir() / "loops/neon-steps/kick.mp3",
                  dir_ / "content/music/s.mp3");
    // The manifest lies inside the content folder but outside loops and music. Serving it would
    // mean that a path climbed one level, while secret.txt takes two.
    std::ofstream(dir_ / "content/manifest.json") << kSecret;
    std::ofstream(dir_ / "secret.txt") << kSecret;
    std::ofstream(dir_ / "content/loops/.hidden") << kSecret;
    // The link ends in .mp3 like a real loop, so nothing in its name shows that it leads outside.
    fs::create_symlink(dir_ / "secret.txt", dir_ / "content/loops/link.mp3");
    // This link leads back to the temporary folder itself, so music/up/secret.txt names the secret
    // without any dots in the path.
    fs::create_directory_symlink(dir_, dir_ / "content/music/up");
  }
  // remove_all deletes symbolic links without following them, so the link back to dir_ causes no
  // endless descent.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static constexpr const char* kSecret = "SECRET-CONTENT";
  std::filesystem::path dir_;
};

TEST_F(FolderEscape, NoPathLeavesItsFolder) {
  kvserver::ServerOptions o;
  o.contentDir = dir_ / "content";
  // With uploads listed, /musicFolder/ reaches into the upload folder too. From data/uploads,
  // ../../data/ leads back into the data folder, which is what the database path below tries.
  o.listUploads = true;
  TestServer ts(o);
  ASSERT_TRUE(ts.started());
  auto c = ts.client();
  // Both folders must serve a real file first; otherwise the refusals below would also pass on a
  // server that finds nothing at all.
  ASSERT_EQ(c.Get("/loops/song/a.mp3")->status, 200);
  ASSERT_EQ(c.Get("/musicFolder/s.mp3")->status, 200);

  // The test client sends these exactly as written, so the server does the decoding. %252e becomes
  // %2e after one pass and a dot only after a second.
  for (const char* path : {
           "/loops/../manifest.json",
           "/loops/song/../../manifest.json",
           "/loops/%2e%2e/manifest.json",
           "/loops/%2E%2E%2Fmanifest.json",
           "/loops/..%2f..%2fsecret.txt",
           "/loops/%252e%252e/manifest.json",
           "/loops/%2e%2e%5cmanifest.json",
           "/loops/..\\manifest.json",
           "/loops//etc/passwd",
           "/loops/%2Fetc%2Fpasswd",
           "/loops/%2F"
           "tmp",
           "/loops/./song/a.mp3%00.txt",
           "/loops/.hidden",
           "/loops/link.mp3",
           "/musicFolder/up/secret.txt",
           "/musicFolder/../loops/song/a.mp3",
           "/musicFolder/%2e%2e/%2e%2e/secret.txt",
           "/musicFolder/..%2F..%2Fdata%2Fkelvor-server.sqlite3",
           "/musicFolder/%2e%2e%2fuploads",
       }) {
    auto res = c.Get(path);
    if (!res) continue;  // refusing to talk at all is fine too
    EXPECT_GE(res->status, 400) << path;
    EXPECT_LT(res->status, 500) << path;
    EXPECT_EQ(res->body.find(kSecret), std::string::npos) << path;
    // SQLite database files begin with these words, so this catches the database being sent as a
    // body.
    EXPECT_EQ(res->body.find("SQLite format"), std::string::npos) << path;
  }
}

}  // namespace
