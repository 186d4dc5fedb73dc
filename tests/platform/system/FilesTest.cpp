/*
 * Exercises the file helpers on a real temporary folder: replacing files, turning paths into file
 * URLs and back, joining names to a folder, and finding the cache and data folders. Each test gets
 * a new folder, removed with its contents afterwards. The last test also changes environment
 * variables, which belong to the whole process, and so has to put them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/system/Files.h"

namespace {

using platform::Files;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kv-files-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(FilesTest, WriteReplacesTheFileAtomically) {
  std::string file = dir_ + "/take.wav";
  ASSERT_TRUE(Files::writeText(file, "first"));
  // A second name for the old file: an in-place rewrite would change it too.
  ASSERT_EQ(::link(file.c_str(), (dir_ + "/old").c_str()), 0);
  ASSERT_TRUE(Files::writeText(file, "second, longer"));
  EXPECT_EQ(Files::readText(file), "second, longer");
  EXPECT_EQ(Files::readText(dir_ + "/old"), "first");
  // The two entries are take.wav and old; a temporary file left behind would be a third.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);  // no temporary

  // Failures report false and leave things as they were.
  EXPECT_FALSE(Files::writeText(dir_ + "/no/such/folder/x", "y"));
  ASSERT_TRUE(Files::createFolder(dir_ + "/a/b/c"));
  EXPECT_FALSE(Files::writeText(dir_ + "/a/b", "not over a folder"));
  // The refused write must leave the folder and what is in it alone.
  EXPECT_TRUE(Files::isFolder(dir_ + "/a/b/c"));
  EXPECT_FALSE(Files::readFile(dir_ + "/a"));
  EXPECT_FALSE(Files::readFile(dir_ + "/missing"));
  EXPECT_TRUE(Files::isFile(file));
  EXPECT_FALSE(Files::isFile(dir_ + "/a"));
  EXPECT_FALSE(Files::exists(dir_ + "/missing"));
}

TEST_F(FilesTest, FileUrlsRoundTrip) {
  // The paths mix bytes outside ASCII with characters that mean something in a URL. A percent sign
  // in a name has to be escaped itself, or it would be read back as the start of an escape.
  const std::string paths[] = {
      "/tmp/My Songs/caf\xC3\xA9 \xE2\x82\xAC.mp3",
      "/x/100% #1?;&=+.mp3",
      "/x/\xE6\x97\xA5\xE6\x9C\xAC/a",
  };
  for (const auto& p : paths) {
    std::string url = Files::fileUrl(p);
    SCOPED_TRACE(url);
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    // After the scheme only unreserved characters, slashes and %XX escapes.
    EXPECT_EQ(url.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789-._~/%",
                                    7),
              std::string::npos);
    EXPECT_EQ(Files::pathFromUrl(url), p);
  }
  EXPECT_EQ(Files::fileUrl("/a b"), "file:///a%20b");
  EXPECT_EQ(Files::pathFromUrl("file://localhost/a%20b"), "/a b");
  EXPECT_EQ(Files::pathFromUrl("FILE:/a"), "/a");
  // The query and the fragment are not part of the path.
  EXPECT_EQ(Files::pathFromUrl("file:///a/b.mp3?r=12#x"), "/a/b.mp3");
  // Refused are other schemes and hosts, escapes that are cut short or not hexadecimal, an escaped
  // NUL, which would end a C path early, and a path that is not absolute.
  for (const char* bad : {"http://host/a", "file://otherhost/a", "file:///a%2", "file:///a%zz",
                          "file:///a%00b", "file:relative", ""})
    EXPECT_FALSE(Files::pathFromUrl(bad)) << bad;
}

TEST_F(FilesTest, ChildPathKeepsNamesInsideTheFolder) {
  EXPECT_EQ(Files::childPath("/c", "take.wav"), "/c/take.wav");
  // A slash at the folder's end is not doubled, and a name may begin with two dots as long as it
  // is not just the dots.
  EXPECT_EQ(Files::childPath("/c/", "..hidden"), "/c/..hidden");
  for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd"})
    EXPECT_FALSE(Files::childPath("/c", bad)) << bad;
  // The length is given because the literal alone would stop at the NUL and become "a", a good
  // name.
  EXPECT_FALSE(Files::childPath("/c", std::string("a\0b", 3)));
}

TEST_F(FilesTest, FoldersFollowXdgUnlessSetByOption) {
  // The old values are copied into strings, since the setenv calls below may change what getenv
  // returned.
  std::string oldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  setenv("HOME", dir_.c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir_ + "/xdg").c_str(), 1);
  EXPECT_EQ(Files::cacheDir(), dir_ + "/xdg/kelvor");
  EXPECT_TRUE(Files::isFolder(dir_ + "/xdg/kelvor"));
  setenv("XDG_CACHE_HOME", "relative/path", 1);  // not absolute: ignored
  EXPECT_EQ(Files::cacheDir(), dir_ + "/.cache/kelvor");
  // A folder set by option wins over the environment and is used as it stands, with no kelvor
  // added.
  Files::setCacheDir(dir_ + "/opt");
  EXPECT_EQ(Files::cacheDir(), dir_ + "/opt");
  Files::setCacheDir("");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Files::dataDir(), dir_ + "/.local/share/kelvor");

  setenv("HOME", oldHome.c_str(), 1);
  if (!oldData.empty()) setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  if (oldCache.empty())
    unsetenv("XDG_CACHE_HOME");
  else
    setenv("XDG_CACHE_HOME", oldCache.c_str(), 1);
}

}  // namespace
