#pragma once
// The developer log: standard error, one time-stamped line per call. Other sinks (the
// in-app console) may listen to every line.

#include <functional>
#include <string>

namespace platform {

class Log {
 public:
  static void info(const std::string& line);
  static void warn(const std::string& line);
  static void error(const std::string& line);
  // Lines below this are not written to standard error (tests keep the log quiet).
  static void setQuiet(bool quiet);
  // Receives every line after it is written; one sink at a time.
  static void setSink(std::function<void(const std::string&)> sink);
};

}  // namespace platform
