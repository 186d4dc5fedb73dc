// kelvor-server: the companion web server of Kelvor, run on its own.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "server/CommandLine.h"
#include "server/RequestLog.h"
#include "server/Server.h"

int main(int argc, char** argv) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  kvserver::CommandLine::Result cl = kvserver::CommandLine::parse(
      std::vector<std::string>(argv + 1, argv + argc), dataHome ? dataHome : "", home ? home : "");
  if (cl.action == kvserver::CommandLine::Action::Help) {
    std::cout << cl.message;
    return 0;
  }
  if (cl.action == kvserver::CommandLine::Action::Fail) {
    std::cerr << "kelvor-server: " << cl.message << "\nTry kelvor-server --help.\n";
    return 2;
  }

  static std::mutex logMutex;
  cl.options.log = [](std::string_view line) {
    std::lock_guard lock(logMutex);
    std::cerr << line << '\n';
  };

  // Block the stop signals before any thread starts, so that only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Every open connection is a file descriptor: take all the system allows, and keep a margin
  // below it for the database and the files being served.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < cl.options.maxConnections + 64) {
      cl.options.maxConnections = files.rlim_cur > 128 ? files.rlim_cur - 64 : 64;
    }
  }

  kvserver::Server server(cl.options);
  std::string error;
  if (!server.start(&error)) {
    std::cerr << "kelvor-server: " << error << '\n';
    return 1;
  }
  int sig = 0;
  sigwait(&stopSignals, &sig);
  server.stop();
  cl.options.log(kvserver::RequestLog::timestamp(std::chrono::system_clock::now()) + " stopped");
  return 0;
}
