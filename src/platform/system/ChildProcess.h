#pragma once
// Starting a helper program (the browser opener, the desktop's file chooser) safely: the
// program is found on PATH by name and started with an argument vector, never through a
// shell, so no text handed to it can become a command. Its standard input and error are
// /dev/null; its standard output is /dev/null or a pipe the caller reads.

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Closes the pipe; does not wait (call wait() first).
  ~ChildProcess();

  // The full path of an executable found on PATH (empty parts of PATH are skipped), or "".
  static std::string findOnPath(const std::string& name);

  // argv[0] is the program's path. False when it could not be started.
  bool start(const std::vector<std::string>& argv, bool captureOutput);
  // Reads standard output until the program closes it (at most maxBytes are kept).
  std::string readOutput(std::size_t maxBytes = 1 << 20);
  // Waits for the end: the exit status, or -1 when it was killed or never started.
  int wait();
  // Any thread: asks the program to end (SIGTERM), unless it already has.
  void terminate();

  // Starts argv and leaves it running; a thread of its own reaps it when it ends.
  static bool launch(const std::vector<std::string>& argv);

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  std::mutex mutex_;
  bool exited_ = false;
};

}  // namespace platform
