#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"

namespace {

using platform::Files;
using platform::KeyValueStore;

bool fileContains(const std::string& path, const std::string& needle) {
  auto data = Files::readFile(path);
  if (!data) return false;
  return std::string(data->begin(), data->end()).find(needle) != std::string::npos;
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-store-XXXXXX";
    root_ = mkdtemp(tmpl);
    dir_ = root_ + "/data";
    platform::Log::setSink([this](const std::string& line) { logLines_.push_back(line); });
  }
  void TearDown() override {
    platform::Log::setSink(nullptr);
    std::filesystem::remove_all(root_);
  }
  std::vector<std::string> asideFiles() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().find(".damaged-") != std::string::npos)
        out.push_back(e.path().filename());
    return out;
  }

  std::string root_, dir_;
  std::vector<std::string> logLines_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAReopenAndAreNeverOnDiskInTheClear) {
  const std::string secret =
      "Ren\xC3\xA9"
      "e's secret song list 7f3a9";
  {
    KeyValueStore store(dir_);
    ASSERT_TRUE(store.persistent());
    EXPECT_FALSE(store.get("transcriberSongList"));
    EXPECT_TRUE(store.setText("transcriberSongList", secret));
    EXPECT_TRUE(store.set("empty", {}));
    EXPECT_TRUE(store.setText("gone", "soon"));
    EXPECT_TRUE(store.remove("gone"));
    // While open, the value sits in the database and its write-ahead log.
    for (const char* f : {"/store.db", "/store.db-wal"})
      EXPECT_FALSE(fileContains(dir_ + f, "secret song list")) << f;
  }
  KeyValueStore store(dir_);
  EXPECT_EQ(store.getText("transcriberSongList"), secret);
  auto empty = store.get("empty");
  ASSERT_TRUE(empty);  // stored empty is not absent
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(store.get("gone"));
  EXPECT_FALSE(fileContains(dir_ + "/store.db", "secret song list"));

  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/store.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  EXPECT_TRUE(asideFiles().empty());
}

TEST_F(KeyValueStoreTest, DamagedFilesAreMovedAsideAndTheStoreStartsAgain) {
  struct Case {
    const char* name;
    const char* file;
    std::string content;
  };
  const Case cases[] = {
      {"database is not a database", "/store.db", std::string(8192, 'Z')},
      {"database cut short", "/store.db", "SQLite format 3"},
      {"key file too short", "/store.key", "short"},
      {"key file replaced by another key", "/store.key", std::string(32, 'k')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    {
      KeyValueStore store(dir_);
      ASSERT_TRUE(store.setText("latency", "10"));
    }
    ASSERT_TRUE(Files::writeText(dir_ + c.file, c.content));
    logLines_.clear();

    KeyValueStore store(dir_);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.getText("latency"), "");  // what was there is lost, not misread
    EXPECT_TRUE(store.setText("latency", "20"));
    EXPECT_EQ(store.getText("latency"), "20");
    EXPECT_FALSE(asideFiles().empty());
    EXPECT_FALSE(logLines_.empty());
  }
  // The recreated store is sound on the next start.
  {
    KeyValueStore again(dir_);
    EXPECT_EQ(again.getText("latency"), "20");
  }
}

TEST_F(KeyValueStoreTest, AValueMovedUnderAnotherKeyDoesNotOpen) {
  {
    KeyValueStore store(dir_);
    store.setText("privacyPolicyShown", "1");
    store.setText("savedGain", "70");
  }
  // Someone with access to the file swaps the sealed values.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/store.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE kv SET v = (SELECT v FROM kv WHERE k = 'savedGain') "
                         "WHERE k = 'privacyPolicyShown'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  KeyValueStore store(dir_);
  EXPECT_FALSE(store.get("privacyPolicyShown"));
  EXPECT_EQ(store.getText("savedGain"), "70");
}

TEST_F(KeyValueStoreTest, AFolderThatCannotBeWrittenKeepsValuesForTheRun) {
  ASSERT_TRUE(Files::writeText(root_ + "/plainfile", "x"));
  KeyValueStore store(root_ + "/plainfile/data");
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(store.setText("uniqid", "1"));
  EXPECT_EQ(store.getText("uniqid"), "1");
  EXPECT_FALSE(logLines_.empty());
}

TEST_F(KeyValueStoreTest, SharedStoreLivesInTheDataFolder) {
  Files::setDataDir(dir_);
  KeyValueStore::closeShared();
  KeyValueStore::shared().setText("lastFileNumber", "3");
  KeyValueStore::closeShared();
  EXPECT_EQ(KeyValueStore::shared().getText("lastFileNumber"), "3");
  EXPECT_EQ(KeyValueStore::shared().databasePath(), dir_ + "/store.db");
  KeyValueStore::closeShared();
  Files::setDataDir("");
}

}  // namespace
