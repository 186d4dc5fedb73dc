/*
 * Runs KeyValueStore on real folders under /tmp and checks what a restart finds there. The fixture
 * gives a test its own root, collects the log lines, and removes the folder afterwards. The usual
 * path is to open a store in an inner block, let the block's end close it, harm or inspect the
 * files, then open a second store on the same folder. What happened is judged from the values read
 * back, persistent(), files with ".damaged-" in their names, and the log. Opening and closing
 * order therefore matters: a store still open keeps its side files and its hold on the database.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"

namespace {

using platform::Files;
using platform::KeyValueStore;

bool fileContains(const std::string& path, const std::string& needle) {
  // A file that cannot be read counts as not containing the text. The search runs over the whole
  // byte range, so zero bytes in a binary file do not end it early.
  auto data = Files::readFile(path);
  if (!data) return false;
  return std::string(data->begin(), data->end()).find(needle) != std::string::npos;
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kv-store-XXXXXX";
    root_ = mkdtemp(tmpl);
    // Only the path is set. The store creates the folder itself, and one test makes it beforehand
    // with a mode of its own.
    dir_ = root_ + "/data";
    platform::Log::setSink([this](const std::string& line) { logLines_.push_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it is detached before the fixture goes away.
    platform::Log::setSink(nullptr);
    std::filesystem::remove_all(root_);
  }
  // Names of the files set aside in the folder, or in dir_ if none is given. The folder must
  // exist, since this form of directory_iterator throws otherwise.
  std::vector<std::string> asideFiles(const std::string& folder = "") const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(folder.empty() ? dir_ : folder))
      if (e.path().filename().string().find(".damaged-") != std::string::npos)
        out.push_back(e.path().filename());
    return out;
  }

  bool logged(const std::string& needle) const {
    for (auto& line : logLines_)
      if (line.find(needle) != std::string::npos) return true;
    return false;
  }

  std::string root_, dir_;
  // Grows over the whole test. Tests clear it just before the step whose messages they want to
  // judge.
  std::vector<std::string> logLines_;
};

// Every file of a folder with a digest of its bytes, to show that nothing was touched.
std::map<std::string, std::size_t> folderContents(const std::string& folder) {
  // Keyed by file name, so comparing two maps shows added and missing files as well as changed
  // bytes. An unreadable file gets 0, so both snapshots need the files readable. The hashes are
  // only compared within one run.
  std::map<std::string, std::size_t> out;
  for (auto& e : std::filesystem::directory_iterator(folder)) {
    auto bytes = Files::readFile(e.path());
    out[e.path().filename()] =
        bytes ? std::hash<std::string>{}(std::string(bytes->begin(), bytes->end())) : 0;
  }
  return out;
}

// Root ignores file modes; for as long as this lives, the calling thread does not.
class FileModesEnforced {
 public:
  FileModesEnforced() {
    if (::geteuid() != 0) return;
    // Version 3 splits the capabilities over two 32-bit words, which is why the data arrays have
    // two elements.
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    // The change is made on a copy, so saved_ keeps what the destructor has to put back.
    std::memcpy(lowered, saved_, sizeof lowered);
    // cap / 32 picks the word and cap % 32 the bit: the two capabilities are numbers 1 and 2, so
    // bits 0x2 and 0x4 of word 0 are cleared. Only the effective set changes. The permitted set
    // keeps them, and that is what allows raising them again.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      lowered[cap / 32].effective &= ~(1u << (cap % 32));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~FileModesEnforced() {
    // Restores only after a successful lowering. For a user other than root, or after a failed
    // call, there is nothing to undo.
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }
  // Whether a file of mode 000 really cannot be opened now.
  static bool holds(const std::string& folder) {
    // Tries it out instead of trusting the capability calls. The probe is unlinked again because
    // the caller compares the folder with a snapshot taken earlier.
    std::string probe = folder + "/mode-probe";
    if (!Files::writeText(probe, "x") || ::chmod(probe.c_str(), 0) != 0) return false;
    int fd = ::open(probe.c_str(), O_RDONLY);
    if (fd >= 0) ::close(fd);
    ::unlink(probe.c_str());
    return fd < 0;
  }

 private:
  // The pid stays zero, which means the calling thread to both system calls.
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAReopenAndAreNeverOnDiskInTheClear) {
  // The literal is split because a hex escape takes in all hex digits that follow, and the next
  // letter, e, is one.
  const std::string secret =
      "Ren\xC3\xA9"
      "e's secret song list 7f3a9";
  {
    KeyValueStore store(dir_);
    ASSERT_TRUE(store.persistent());
    EXPECT_FALSE(store.get("transcriberSongList"));
    EXPECT_TRUE(store.setText("transcriberSongList", secret));
    // An empty value must be kept as a value. The reopened store below tells it apart from a
    // missing key.
    EXPECT_TRUE(store.set("empty", {}));
    EXPECT_TRUE(store.setText("gone", "soon"));
    EXPECT_TRUE(store.remove("gone"));
    // While open, the value sits in the database and its write-ahead log.
    for (const char* f : {"/store.db", "/store.db-wal"})
      EXPECT_FALSE(fileContains(dir_ + f, "secret song list")) << f;
  }
  // The first store is closed by now, so whatever this one returns was read from disk.
  KeyValueStore store(dir_);
  EXPECT_EQ(store.getText("transcriberSongList"), secret);
  auto empty = store.get("empty");
  ASSERT_TRUE(empty);  // stored empty is not absent
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(store.get("gone"));
  EXPECT_FALSE(fileContains(dir_ + "/store.db", "secret song list"));

  struct stat st {};
  ASSERT_EQ(::stat((dir_ + "/store.key").c_str(), &st), 0);
  // The mask drops the file type bits. The key file must have exactly owner read and write, while
  // the folder is only asked to give nothing to group and others.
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
  // Two cases harm the database and two the key, since the values need both. "SQLite format 3" is
  // 15 bytes, the beginning of the 16-byte string that opens an SQLite file, with nothing behind
  // it.
  const Case cases[] = {
      {"database is not a database", "/store.db", std::string(8192, 'Z')},
      {"database cut short", "/store.db", "SQLite format 3"},
      {"key file too short", "/store.key", "short"},
      {"key file replaced by another key", "/store.key", std::string(32, 'k')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives the case a new key and database, so no damage carries over from the case before.
    std::filesystem::remove_all(dir_);
    {
      KeyValueStore store(dir_);
      ASSERT_TRUE(store.setText("latency", "10"));
    }
    ASSERT_TRUE(Files::writeText(dir_ + c.file, c.content));
    // Cleared after the damage is done, so the check below counts only what reopening and the
    // later calls log.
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
    // dir_ still holds the store of the last case, where the key file was replaced, with the value
    // written after the recovery.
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
  // The subquery copies the sealed bytes of savedGain unchanged. They are intact, and only the
  // name of the row they now stand in is different.
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE kv SET v = (SELECT v FROM kv WHERE k = 'savedGain') "
                         "WHERE k = 'privacyPolicyShown'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  KeyValueStore store(dir_);
  // The moved value must read as absent, not as "70". The row it was copied from still opens, so
  // the refusal concerns the moved one alone.
  EXPECT_FALSE(store.get("privacyPolicyShown"));
  EXPECT_EQ(store.getText("savedGain"), "70");
}

TEST_F(KeyValueStoreTest, AFolderThatCannotBeWrittenKeepsValuesForTheRun) {
  // No folder can be created below a regular file. Unlike a file mode, this stops root as well.
  ASSERT_TRUE(Files::writeText(root_ + "/plainfile", "x"));
  KeyValueStore store(root_ + "/plainfile/data");
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(store.setText("uniqid", "1"));
  EXPECT_EQ(store.getText("uniqid"), "1");
  EXPECT_FALSE(logLines_.empty());
}

TEST_F(KeyValueStoreTest, AFileItMayNotReadIsLeftAloneAndValuesAreKeptForTheRun) {
  struct Case {
    const char* name;
    const char* file;  // "" for the folder itself
    // restore is the mode given back before the folder is compared and reopened.
    mode_t mode, restore;
  };
  const Case cases[] = {
      {"database of mode 000", "/store.db", 0, 0600},
      {"key file of mode 000", "/store.key", 0, 0600},
      {"read-only folder", "", 0500, 0700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    {
      KeyValueStore store(dir_);
      ASSERT_TRUE(store.setText("privacyPolicyShown", "1"));
    }
    // Taken with the seeding store closed and the modes still normal, so every digest comes from
    // real bytes.
    const auto before = folderContents(dir_);
    const std::string target = dir_ + c.file;
    logLines_.clear();
    {
      // Declared before the store, so the store is destroyed first and also closes while the modes
      // still bind.
      FileModesEnforced enforced;
      // Has to come before the chmod, because the probe needs a folder it can write to. The skip
      // leaves the whole test, not just this case.
      if (!FileModesEnforced::holds(dir_)) GTEST_SKIP() << "file modes do not bind this user";
      ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
      KeyValueStore store(dir_);
      EXPECT_FALSE(store.persistent());
      EXPECT_TRUE(store.setText("latency", "20"));
      EXPECT_EQ(store.getText("latency"), "20");
      EXPECT_EQ(store.getText("privacyPolicyShown"), "");
      // The first letter is left out so that either spelling, capital or small, matches.
      EXPECT_TRUE(logged("ermission denied"));
      // front() is evaluated only if the check fails, and that takes at least one logged line.
      EXPECT_FALSE(logged("removed") || logged("aside")) << logLines_.front();
    }
    // Without this the unreadable file would get the digest 0 and the comparison would fail for
    // the wrong reason.
    ASSERT_EQ(::chmod(target.c_str(), c.restore), 0);
    // Equal contents also show that the "20" written above stayed in memory.
    EXPECT_EQ(folderContents(dir_), before);
    // The next start with the permission given back finds every setting.
    KeyValueStore store(dir_);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.getText("privacyPolicyShown"), "1");
  }
}

TEST_F(KeyValueStoreTest, OnlyTheUserMayReadTheStoreFiles) {
  // An existing folder that others may read, as --data-dir may name.
  ASSERT_EQ(::mkdir(dir_.c_str(), 0755), 0);
  // mkdir's mode is reduced by the umask, so the exact mode is set separately.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  // Returns names rather than a count, so a failed comparison prints which files are open. lstat
  // looks at a link itself, not at its target.
  auto openToOthers = [this] {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_)) {
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        out.push_back(e.path().filename());
    }
    return out;
  };
  {
    KeyValueStore store(dir_);
    ASSERT_TRUE(store.setText("savedXMLURLs", "[]"));
    // Checked while the store is open and again after it closes, because side files may exist only
    // during the first.
    EXPECT_EQ(openToOthers(), std::vector<std::string>{});
  }
  EXPECT_EQ(openToOthers(), std::vector<std::string>{});
  // A store made readable by others earlier is closed to them on its next start.
  ASSERT_EQ(::chmod((dir_ + "/store.db").c_str(), 0644), 0);
  KeyValueStore store(dir_);
  EXPECT_EQ(store.getText("savedXMLURLs"), "[]");
  EXPECT_EQ(openToOthers(), std::vector<std::string>{});
}

TEST_F(KeyValueStoreTest, LosingPartOfTheStoreFilesNeverGoesUnseen) {
  // Shortens a file to a fraction of its size, rounded down: 0.5 turns 4096 bytes into 2048, and 0
  // empties it. A file that does not exist is passed over.
  auto cut = [](const std::string& path, double keep) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec) std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size * keep), ec);
  };
  // Which of the two exists depends on the journal mode. The harm functions simply have no effect
  // on the other.
  auto sideFiles = [](const std::string& folder) {
    return std::vector<std::string>{folder + "/store.db-wal", folder + "/store.db-journal"};
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& folder)> harm;
  };
  const Case cases[] = {
      {"database emptied", [&](const std::string& f) { cut(f + "/store.db", 0); }},
      {"log deleted",
       [&](const std::string& f) {
         for (auto& p : sideFiles(f)) ::unlink(p.c_str());
       }},
      {"log emptied",
       [&](const std::string& f) {
         for (auto& p : sideFiles(f)) cut(p, 0);
       }},
      {"log cut short",
       [&](const std::string& f) {
         for (auto& p : sideFiles(f)) cut(p, 0.5);
       }},
  };
  const std::string copy = root_ + "/copy";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::remove_all(copy);
    // Stays open through the whole case, so closing it cannot tidy away the side files before they
    // are copied.
    KeyValueStore live(dir_);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(live.setText("k" + std::to_string(i), "value"));
    // What a crash leaves behind: the files as they are while the store is open.
    ASSERT_TRUE(Files::createFolder(copy));
    for (auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename() != "store.lock")
        std::filesystem::copy_file(e.path(), copy + "/" + e.path().filename().string());
    c.harm(copy);
    logLines_.clear();

    KeyValueStore store(copy);
    int present = 0;
    for (int i = 0; i < 20; ++i) present += store.getText("k" + std::to_string(i)) == "value";
    // Losing values is allowed only if it shows: with 12 of 20 left, there must be both a file set
    // aside and a log line.
    const bool noticed = !asideFiles(copy).empty() && !logLines_.empty();
    EXPECT_TRUE(present == 20 || noticed) << present << " of 20 values left, unnoticed";
    EXPECT_TRUE(store.persistent());
  }
}

TEST_F(KeyValueStoreTest, ADatabaseAnotherProgramHasOpenIsNeverMovedAside) {
  // Each store holds its own lock, so two in one test stand for two programs.
  KeyValueStore first(dir_);
  ASSERT_TRUE(first.setText("latency", "10"));
  {
    // Written over in place: the first store still has this very file open.
    std::fstream db(dir_ + "/store.db", std::ios::in | std::ios::out | std::ios::binary);
    // The stream is opened without truncating, so the file stays the same one the first store has
    // open. flush hands the bytes to the system before the second store looks at them.
    ASSERT_TRUE(db.write(std::string(4096, 'Z').data(), 4096).flush());
  }
  {
    KeyValueStore second(dir_);
    // The second store may not move a file that is in use, so it keeps its values in memory and
    // says why.
    EXPECT_FALSE(second.persistent());
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_TRUE(logged("another program"));
  }
  // Alone with the damage now, the first one moves it aside and goes on.
  EXPECT_TRUE(first.setText("latency", "20"));
  EXPECT_FALSE(asideFiles().empty());
  // The first store is still open here, so the recreated database must accept a second user again.
  KeyValueStore again(dir_);
  EXPECT_TRUE(again.persistent());
  EXPECT_EQ(again.getText("latency"), "20");
}

TEST_F(KeyValueStoreTest, AStoreLeftInWalModeOpensWithItsValues) {
  {
    KeyValueStore store(dir_);
    ASSERT_TRUE(store.setText("lastStageScale", "1.5"));
  }
  // As an earlier version kept it, cut off with its last write still in the log.
  const std::string copy = root_ + "/copy";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/store.db").c_str(), &db), SQLITE_OK);
  // With automatic checkpoints off, the update stays in the log. Setting v to itself writes the
  // row again with the same sealed bytes, so the value still opens.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "UPDATE kv SET v = v WHERE k = 'lastStageScale'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(Files::createFolder(copy));
  // Copied while the connection is open, since closing the last one would fold the log into the
  // database and delete it. The -shm file is not needed, as SQLite rebuilds it from the log.
  for (const char* f : {"/store.db", "/store.db-wal", "/store.key"})
    std::filesystem::copy_file(dir_ + f, copy + f);
  sqlite3_close(db);

  KeyValueStore store(copy);
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.getText("lastStageScale"), "1.5");
  EXPECT_TRUE(asideFiles(copy).empty());
}

TEST_F(KeyValueStoreTest, SharedStoreLivesInTheDataFolder) {
  Files::setDataDir(dir_);
  // Drops a shared store that may be open from before, so the next shared() opens one in the
  // folder just set.
  KeyValueStore::closeShared();
  KeyValueStore::shared().setText("lastFileNumber", "3");
  KeyValueStore::closeShared();
  EXPECT_EQ(KeyValueStore::shared().getText("lastFileNumber"), "3");
  EXPECT_EQ(KeyValueStore::shared().databasePath(), dir_ + "/store.db");
  // Closed before TearDown removes the folder beneath it.
  KeyValueStore::closeShared();
  Files::setDataDir("");
}

}  // namespace
