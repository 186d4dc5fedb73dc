// Several programs on one store: starting together on an empty data folder, and killed while
// they write. Each of them is this test program run again as a child that runs only the
// current test: the child sees its role in the environment, takes orders on one pipe and
// answers on another.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

// POSIX leaves this declaration to the program. Child copies the list to build the environment of
// the new process.
extern char** environ;

namespace {

using platform::KeyValueStore;

// The first two numbers after the standard streams. Child puts the pipe ends there, and the
// child's code reads and writes the same numbers.
constexpr int kOrderFd = 3;
constexpr int kAnswerFd = 4;
// Unset in the parent, where env() gives an empty string and the test body goes on as the parent.
constexpr const char* kRoleVar = "KV_STORE_CHILD";
constexpr const char* kFolderVar = "KV_STORE_FOLDER";
constexpr const char* kRoundVar = "KV_STORE_ROUND";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Sends one line, going on after short writes and interrupted calls. The text must not contain a
// newline, because the reader would take it for two answers.
bool writeLine(int fd, const std::string& line) {
  std::string s = line + "\n";
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// Lines from a pipe, waiting at most timeoutMs for each (nullopt at its end or on timeout).
class LineReader {
 public:
  // The descriptor is only borrowed: closing it is left to whoever opened it.
  explicit LineReader(int fd) : fd_(fd) {}
  std::optional<std::string> next(int timeoutMs) {
    // Fixed once per call, so a line that arrives in pieces does not get the full time again for
    // each piece.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Looks in the buffer before polling, as one read may bring several lines. After "ack a
      // 1\ndone\n" this call returns "ack a 1", and the next returns "done" without touching the
      // pipe.
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return std::nullopt;
      char chunk[4096];
      ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // At the end of the pipe, text without a closing newline is not returned.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  // Holds what was read past the last line returned, so one reader must serve a descriptor
  // throughout. A second reader would miss these bytes.
  std::string buffer_;
};

// This program again, running only the current test, in a role.
class Child {
 public:
  Child(const std::string& role, const std::string& folder, int round) {
    int order[2], answer[2];
    // Close-on-exec keeps these ends out of the other children. A sibling holding a copy of a
    // write end would keep the pipe from ever reaching its end. If a pipe cannot be made,
    // started() stays false and the object must not be asked for answers.
    if (::pipe2(order, O_CLOEXEC) != 0 || ::pipe2(answer, O_CLOEXEC) != 0) return;
    // Above the two numbers the child uses, so that moving them there always clears
    // close-on-exec.
    int childOrder = ::fcntl(order[0], F_DUPFD_CLOEXEC, 10);
    // The high numbers also keep the two moves apart: an answer end sitting on 3 would be replaced
    // by the order pipe before it could be moved to 4.
    int childAnswer = ::fcntl(answer[1], F_DUPFD_CLOEXEC, 10);
    ::close(order[0]);
    ::close(answer[1]);
    orderFd_ = order[1];
    answerFd_ = answer[0];

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Limits the child to the test now running, whose first statement then sends it to its role.
    std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // Names the running program whatever the working directory or the way it was started.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    vars.push_back(std::string(kRoleVar) + "=" + role);
    vars.push_back(std::string(kFolderVar) + "=" + folder);
    vars.push_back(std::string(kRoundVar) + "=" + std::to_string(round));
    std::vector<char*> envp;
    // The pointers lead into the strings of vars, so vars must be complete before this loop and
    // outlive the spawn. Adding to it later could move the strings.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{self.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copies made by dup2 do not inherit close-on-exec, so 3 and 4 stay open in the child
    // while the originals close.
    posix_spawn_file_actions_adddup2(&fa, childOrder, kOrderFd);
    posix_spawn_file_actions_adddup2(&fa, childAnswer, kAnswerFd);
    // Drops the child's own test report, which would otherwise mix with the parent's. Its error
    // stream is left as it is.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns an error number and does not set errno. A pid of -1 marks a child that
    // never started.
    if (posix_spawn(&pid_, self.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(childOrder);
    ::close(childAnswer);
    // The parent's copies of the child's ends are closed by now. Once the child dies the pipe
    // ends, and next() returns at once instead of waiting out its limit.
    reader_ = std::make_unique<LineReader>(answerFd_);
  }
  // Kills a child that is still running and reaps it, so leaving a test early through a failed
  // assertion leaves no process behind. After wait() the pid is -1 and no signal is sent.
  ~Child() {
    if (orderFd_ >= 0) ::close(orderFd_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (answerFd_ >= 0) ::close(answerFd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  bool send(const std::string& line) { return writeLine(orderFd_, line); }
  // Long enough for a loaded machine; only a child that hangs reaches it.
  std::optional<std::string> next() { return reader_->next(60000); }
  // Needs a child that is running, because a pid of -1 addresses every process the user may
  // signal. It only sends the signal; wait() has to follow to know that the process is gone.
  void kill() { ::kill(pid_, SIGKILL); }
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Forgotten once reaped, since the system may give the number to another process.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int orderFd_ = -1;
  int answerFd_ = -1;
  std::unique_ptr<LineReader> reader_;
};

// The child's end: the store's own warnings go to the parent too.
void forwardLog() {
  platform::Log::setQuiet(true);
  platform::Log::setSink([](const std::string& line) {
    // The "log " in front lets the parent tell a warning from an answer, as both travel on the
    // same pipe.
    if (line.find("store:") != std::string::npos) writeLine(kAnswerFd, "log " + line);
  });
}

// Picks out the messages about files moved aside or removed, and about values kept only in memory.
// Other store messages do not count against a test.
bool seriousLog(const std::string& line) {
  return line.find("aside") != std::string::npos || line.find("removed") != std::string::npos ||
         line.find("this run only") != std::string::npos;
}

std::vector<std::string> asideFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().find(".damaged-") != std::string::npos)
      out.push_back(e.path().filename());
  return out;
}

// Child: on "open <folder> <id>", opens the store there, writes three values and closes it,
// answering "ack <key> <value>" for each write it got true for.
void serveStarts() {
  forwardLog();
  LineReader orders(kOrderFd);
  // Ten minutes, well above the minute the parent waits for an answer, so an idle child does not
  // give up first. The end of the pipe ends the loop too.
  while (auto line = orders.next(600000)) {
    std::istringstream in(*line);
    // The words are split at spaces, so the folder's path must not contain any.
    std::string word, folder, id;
    in >> word >> folder >> id;
    if (word != "open") break;
    {
      KeyValueStore store(folder);
      if (!store.persistent()) writeLine(kAnswerFd, "memory");
      for (int j = 0; j < 3; ++j) {
        // For id 1 and j 2 this gives "p1-2" with the value "v2-1". The id in the key keeps the
        // children from overwriting one another.
        std::string key = "p" + id + "-" + std::to_string(j);
        std::string value = "v" + std::to_string(j) + "-" + id;
        if (store.setText(key, value)) writeLine(kAnswerFd, "ack " + key + " " + value);
      }
    }
    // Sent after the inner block has closed the store, so the parent can take it to mean that this
    // child is finished with the folder.
    writeLine(kAnswerFd, "done");
  }
}

TEST(StoreProcesses, FirstStartsTogetherOnAnEmptyFolderLoseNothing) {
  // Comes before anything else, so a child makes no folder of its own and starts no children.
  if (env(kRoleVar) == "starter") return serveStarts();

  char tmpl[] = "/tmp/kv-starts-XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  const std::string root = tmpl;
  int acked = 0, lost = 0, inMemory = 0, serious = 0;
  std::vector<std::string> notes;
  for (int count : {2, 4}) {
    std::vector<std::unique_ptr<Child>> kids;
    for (int i = 0; i < count; ++i) {
      // Started once and used for all rounds. Orders then reach processes that are already
      // running, which brings their opens closer together than new processes would.
      kids.push_back(std::make_unique<Child>("starter", "", 0));
      ASSERT_TRUE(kids.back()->started());
    }
    for (int round = 0; round < 60; ++round) {
      // A path such as "4-17" that nobody has created yet, so the children also meet while making
      // the folder.
      const std::string folder = root + "/" + std::to_string(count) + "-" + std::to_string(round);
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(kids[i]->send("open " + folder + " " + std::to_string(i)));
      // Holds only writes a child reported as successful. A write that was refused is not counted
      // as lost.
      std::map<std::string, std::string> expected;
      // The children are read one after another, while the answers of the rest wait in their
      // pipes.
      for (auto& kid : kids) {
        for (;;) {
          auto line = kid->next();
          ASSERT_TRUE(line) << "a child stopped answering";
          if (*line == "done") break;
          std::istringstream in(*line);
          std::string word, key, value;
          in >> word >> key >> value;
          if (word == "ack") expected[key] = value;
          if (word == "memory") ++inMemory;
          if (word == "log" && seriousLog(*line)) {
            ++serious;
            if (notes.size() < 5) notes.push_back(*line);
          }
        }
      }
      // Opened after every child has said "done", so it finds only what they left on disk.
      KeyValueStore check(folder);
      EXPECT_TRUE(check.persistent());
      for (auto& [key, value] : expected)
        if (check.getText(key) != value) ++lost;
      // If every write succeeds, this adds up to 60 x 2 x 3 + 60 x 4 x 3 = 1080.
      acked += static_cast<int>(expected.size());
      serious += static_cast<int>(asideFiles(folder).size());
    }
    // Any word but "open" ends the child's loop.
    for (auto& kid : kids) kid->send("quit");
  }
  std::printf(
      "[ figures  ] concurrent first starts: %d of %d acknowledged writes lost, %d starts "
      "in memory, %d files moved aside or warnings\n",
      lost, acked, inMemory, serious);
  EXPECT_EQ(lost, 0) << "of " << acked;
  EXPECT_EQ(inMemory, 0);
  EXPECT_EQ(serious, 0) << (notes.empty() ? "" : notes.front());
  std::filesystem::remove_all(root);
}

// Child: writes new keys in the folder until it is killed, answering "ack <n>" after each.
void writeUntilKilled() {
  forwardLog();
  KeyValueStore store(env(kFolderVar));
  if (!store.persistent()) writeLine(kAnswerFd, "memory");
  // Keeps the rounds apart in the folder they share: round 4 writes "r4-0", "r4-1" and so on, next
  // to the keys of earlier rounds.
  const std::string prefix = "r" + env(kRoundVar) + "-";
  for (int i = 0;; ++i) {
    // The answer waits for both writes. One adds a new key and the other changes "last" again and
    // again, so a kill can fall into either kind.
    if (store.setText(prefix + std::to_string(i), std::to_string(i * 7)) &&
        store.setText("last", std::to_string(i)))
      writeLine(kAnswerFd, "ack " + std::to_string(i));
    else
      writeLine(kAnswerFd, "fail " + std::to_string(i));
  }
}

TEST(StoreProcesses, AKillMidWriteLosesNoAcknowledgedWrite) {
  if (env(kRoleVar) == "writer") return writeUntilKilled();

  char tmpl[] = "/tmp/kv-kills-XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  // One folder for all the kills, so a round starts from what the earlier ones left behind.
  const std::string folder = std::string(tmpl) + "/data";
  std::random_device seed;
  const unsigned s = seed();
  std::mt19937 rng(s);
  // Shows the seed with a failure. It repeats the numbers drawn, but not the moment at which a
  // kill lands.
  SCOPED_TRACE("seed " + std::to_string(s));
  int acked = 0, lost = 0, failed = 0, serious = 0;
  const int kills = 25;
  for (int round = 0; round < kills; ++round) {
    Child kid("writer", folder, round);
    ASSERT_TRUE(kid.started());
    // Killed while its next write is on the way, somewhere in it.
    const int want = std::uniform_int_distribution<int>(1, 30)(rng);
    int last = -1;
    // last is the highest acknowledged number: with want 5 the loop ends at "ack 4". Log lines do
    // not advance it.
    while (last + 1 < want) {
      auto line = kid.next();
      ASSERT_TRUE(line) << "the writer stopped answering";
      std::istringstream in(*line);
      std::string word;
      int n = 0;
      in >> word >> n;
      if (word == "ack") last = n;
      if (word == "fail" || word == "memory") ++failed;
      if (word == "log" && seriousLog(*line)) ++serious;
      // Stops here because the count below takes everything from 0 to last as acknowledged, and a
      // later ack would include the number that failed.
      if (word == "fail" || word == "memory") break;
    }
    kid.kill();
    // The child must be gone, and its locks with it, before the parent opens the same folder.
    kid.wait();
    acked += last + 1;

    KeyValueStore check(folder);
    EXPECT_TRUE(check.persistent());
    // The values can be worked out again from the number: in round 4, "r4-3" must hold "21".
    for (int i = 0; i <= last; ++i)
      if (check.getText("r" + std::to_string(round) + "-" + std::to_string(i)) !=
          std::to_string(i * 7))
        ++lost;
    serious += static_cast<int>(asideFiles(folder).size());
  }
  std::printf("[ figures  ] %d kills mid-write: %d of %d acknowledged writes lost\n", kills, lost,
              acked);
  EXPECT_EQ(lost, 0) << "of " << acked;
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(serious, 0);
  std::filesystem::remove_all(tmpl);
}

}  // namespace
