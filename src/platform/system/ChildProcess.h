#pragma once
// Starting a helper program (the browser opener, the desktop's file chooser) safely: the
// program is found on PATH by name and started with an argument vector, never through a
// shell, so no text handed to it can become a command. Its standard input is /dev/null;
// its standard output is /dev/null or a pipe, and its error output a pipe, both read by
// collect() (the error output explains a failure).

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  struct Output {
    std::string out;
    std::string err;
  };

  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Closes the pipes; does not wait (call wait() first).
  ~ChildProcess();

  // The full path of an executable found on PATH (empty parts of PATH are skipped), or "".
  static std::string findOnPath(const std::string& name);

  // argv[0] is the program's path. False (errorText() says why) when it could not start.
  bool start(const std::vector<std::string>& argv, bool captureOutput);
  const std::string& errorText() const { return error_; }
  // Reads the output and error output until the program ends, or until stop() answers
  // true (asked a few times a second). A program it started that keeps the pipes open
  // (a browser started by its opener) is not waited for. At most maxBytes of each are kept.
  Output collect(const std::function<bool()>& stop = {}, std::size_t maxBytes = 1 << 16);
  // Waits for the end: the exit status, or -1 when it was killed or never started.
  int wait();
  // Any thread: asks the program to end (SIGTERM), unless it already has.
  void terminate();

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string error_;
  std::mutex mutex_;
  bool exited_ = false;

  bool hasEnded() const;
};

}  // namespace platform
