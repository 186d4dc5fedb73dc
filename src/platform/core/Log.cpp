/*
 * Formats each line with local time and level for standard error, then passes the bare line to the
 * sink. The settings live in the current Runtime, while the mutex is global, so lines from several
 * threads do not interleave and logging works without a runtime.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/core/Runtime.h"

namespace platform {
namespace {
// Lines come from worker threads too.
std::mutex gMutex;

// The runtime's log settings. Without a runtime (before it starts, after it ends) lines
// still reach standard error.
struct LogState {
  bool quiet = false;
  std::function<void(const std::string&)> sink;
};

LogState* state() {
  Runtime* r = Runtime::currentOrNull();
  return r ? &r->get<LogState>() : nullptr;
}

void write(const char* level, const std::string& line) {
  std::function<void(const std::string&)> sink;
  LogState* s = state();
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Quiet silences standard error only; the sink still receives the line.
    if (!s || !s->quiet) {
      auto now = std::chrono::system_clock::now();
      std::time_t t = std::chrono::system_clock::to_time_t(now);
      // Keeps the part below a second: 1234567 ms gives 567, printed after the seconds.
      int ms = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
          1000);
      std::tm tm{};
      localtime_r(&t, &tm);
      char stamp[32];
      std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
      std::fprintf(stderr, "%s.%03d %s %s\n", stamp, ms, level, line.c_str());
    }
    if (s) sink = s->sink;
  }
  // Runs on a copy after the lock is released, so a sink that logs does not deadlock here, though
  // it does call itself again.
  if (sink) sink(line);
}
}  // namespace

void Log::info(const std::string& line) { write("I", line); }
void Log::warn(const std::string& line) { write("W", line); }
void Log::error(const std::string& line) { write("E", line); }
void Log::setQuiet(bool quiet) {
  LogState* s = state();
  std::lock_guard<std::mutex> lock(gMutex);
  // Without a runtime there is nowhere to keep the setting, so the call has no effect.
  if (s) s->quiet = quiet;
}
void Log::setSink(std::function<void(const std::string&)> sink) {
  LogState* s = state();
  std::lock_guard<std::mutex> lock(gMutex);
  if (s) s->sink = std::move(sink);
}

}  // namespace platform
