#include "platform/system/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>

extern char** environ;

namespace platform {

ChildProcess::~ChildProcess() {
  if (outFd_ >= 0) ::close(outFd_);
}

std::string ChildProcess::findOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    std::string dir = path.substr(from, to - from);
    from = to + 1;
    // An empty entry means the working folder; a helper is never taken from there.
    if (dir.empty() || dir[0] != '/') continue;
    std::string full = dir + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
      return full;
  }
  return "";
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool captureOutput) {
  if (argv.empty() || pid_ > 0) return false;
  int pipeFds[2] = {-1, -1};
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (captureOutput)
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (captureOutput) ::close(pipeFds[1]);
  if (rc != 0) {
    if (captureOutput) ::close(pipeFds[0]);
    return false;
  }
  pid_ = pid;
  outFd_ = captureOutput ? pipeFds[0] : -1;
  return true;
}

std::string ChildProcess::readOutput(std::size_t maxBytes) {
  std::string out;
  if (outFd_ < 0) return out;
  char buf[4096];
  for (;;) {
    ssize_t r = ::read(outFd_, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    std::size_t keep = std::min(static_cast<std::size_t>(r), maxBytes - out.size());
    out.append(buf, keep);
  }
  ::close(outFd_);
  outFd_ = -1;
  return out;
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  // Wait without reaping first: while the child is a zombie its pid cannot be reused, so
  // terminate() on another thread can never hit a stranger.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  exited_ = true;
  if (r < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void ChildProcess::terminate() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pid_ > 0 && !exited_) ::kill(pid_, SIGTERM);
}

bool ChildProcess::launch(const std::vector<std::string>& argv) {
  auto child = std::make_shared<ChildProcess>();
  if (!child->start(argv, false)) return false;
  std::thread([child] { child->wait(); }).detach();
  return true;
}

}  // namespace platform
