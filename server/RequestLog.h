#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvserver {

// One line per request: UTC time stamp, client address, method, path (never the query or body,
// which may carry names and passwords), status and body size.
class RequestLog {
 public:
  static std::string line(std::chrono::system_clock::time_point when, std::string_view address,
                          std::string_view method, std::string_view path, int status,
                          uint64_t bytes);
  static std::string timestamp(std::chrono::system_clock::time_point when);
};

}  // namespace kvserver
