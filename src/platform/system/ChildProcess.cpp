/*
 * Runs a helper program with its output caught in pipes. The order is start(), then collect() to
 * read the pipes until the child ends or the caller stops it, then wait() to reap the child and
 * get its exit code. collect() only peeks at the child's state, leaving the reaping to wait().
 * terminate() may come from another thread; mutex_ and exited_ keep it from signalling a pid that
 * has been reaped.
 */
#include "platform/system/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

ChildProcess::~ChildProcess() {
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

std::string ChildProcess::findOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t from = 0;
  // The bound includes path.size() so that the step past the last entry ends the loop: for
  // "/a:/b", from goes 0, 3, 6 and stops beyond size 5.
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
  if (argv.empty() || pid_ > 0) {
    error_ = argv.empty() ? "nothing to start" : "already started";
    return false;
  }
  int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
  // Close-on-exec keeps these descriptors out of other programs started meanwhile, which would
  // hold the write ends open and delay end of file. The copies made by dup2 below do not carry the
  // flag, so the child keeps its 1 and 2.
  if ((captureOutput && ::pipe2(outPipe, O_CLOEXEC) != 0) || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    for (int fd : {outPipe[0], outPipe[1]})
      if (fd >= 0) ::close(fd);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (captureOutput)
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Blocked and ignored signals survive an exec. Clearing both lets the child react normally, for
  // instance to the SIGTERM that terminate() sends.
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
  // No PATH search happens here, so argv[0] must already be a path, such as one from findOnPath().
  // The error comes back as the result, not in errno.
  int rc = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must drop its write ends, or reading would never reach end of file.
  if (captureOutput) ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (rc != 0) {
    error_ = std::strerror(rc);
    if (captureOutput) ::close(outPipe[0]);
    ::close(errPipe[0]);
    return false;
  }
  pid_ = pid;
  outFd_ = captureOutput ? outPipe[0] : -1;
  errFd_ = errPipe[0];
  return true;
}

// WNOWAIT leaves the child for wait() to reap. With WNOHANG the call also succeeds while the child
// is still running, so the zeroed si_pid is what tells the two apart.
bool ChildProcess::hasEnded() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid_;
}

ChildProcess::Output ChildProcess::collect(const std::function<bool()>& stop,
                                           std::size_t maxBytes) {
  Output output;
  if (pid_ <= 0) return output;
  int* fds[2] = {&outFd_, &errFd_};
  std::string* into[2] = {&output.out, &output.err};
  // Reads what is there; closes a pipe at its end.
  auto readFrom = [&](int i) {
    char buf[4096];
    ssize_t r = ::read(*fds[i], buf, sizeof buf);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (r <= 0) {
      ::close(*fds[i]);
      *fds[i] = -1;
      return false;
    }
    // Bytes over the limit are read and dropped, so the child does not block on a full pipe. With
    // maxBytes 5000, two full reads keep 4096 and then 904 bytes. The limit applies to each stream
    // separately.
    std::size_t keep = std::min(static_cast<std::size_t>(r), maxBytes - into[i]->size());
    into[i]->append(buf, keep);
    return true;
  };
  for (;;) {
    pollfd pfds[2];
    int map[2];
    nfds_t n = 0;
    for (int i = 0; i < 2; ++i) {
      if (*fds[i] < 0) continue;
      pfds[n] = {*fds[i], POLLIN, 0};
      map[n++] = i;
    }
    // The 50 ms timeout lets stop and hasEnded() be checked while the child is silent; once both
    // pipes are closed it is simply a pause.
    int ready = ::poll(n ? pfds : nullptr, n, 50);
    for (nfds_t k = 0; ready > 0 && k < n; ++k)
      if (pfds[k].revents) readFrom(map[k]);
    // Stopping leaves the child running and its pipes open; ending it is up to the caller.
    if (stop && stop()) break;
    if (hasEnded()) {
      // What is already written still counts; anyone else holding the pipes is not ours.
      for (int i = 0; i < 2; ++i) {
        // A grandchild may still hold the write end, so a blocking read could hang here;
        // non-blocking, the drain ends at EAGAIN.
        if (*fds[i] < 0) continue;
        ::fcntl(*fds[i], F_SETFL, ::fcntl(*fds[i], F_GETFL) | O_NONBLOCK);
        while (*fds[i] >= 0 && readFrom(i)) {
        }
      }
      break;
    }
  }
  return output;
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  // Wait without reaping first: while the child is a zombie its pid cannot be reused, so
  // terminate() on another thread can never hit a stranger.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  // Reaping and setting exited_ share one lock, so terminate() sees either a pid still held by the
  // child or the flag.
  std::lock_guard<std::mutex> lock(mutex_);
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  exited_ = true;
  // Death by a signal has no exit code and gives -1.
  if (r < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void ChildProcess::terminate() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pid_ > 0 && !exited_) ::kill(pid_, SIGTERM);
}

}  // namespace platform
