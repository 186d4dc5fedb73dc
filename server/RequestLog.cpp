/*
 * Formats log lines and time stamps as strings; writing them somewhere is left to the caller. line
 * puts its fields in a fixed order with one space between them and adds no line break.
 */
#include "server/RequestLog.h"

#include <cstdio>
#include <ctime>

namespace kvserver {

std::string RequestLog::timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(when);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
  std::tm tm{};
  // Fills our own `tm`. Plain gmtime shares one buffer between threads, and lines may be built on
  // several at once.
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms.count()));
  return buf;
}

std::string RequestLog::line(std::chrono::system_clock::time_point when, std::string_view address,
                             std::string_view method, std::string_view path, int status,
                             uint64_t bytes) {
  std::string out = timestamp(when);
  out += ' ';
  // The dash holds the place of a missing address, so the later fields keep their positions.
  out += address.empty() ? "-" : address;
  out += ' ';
  out += method;
  out += ' ';
  // Paths are decoded: keep control characters out of the log.
  for (char c : path) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  out += ' ' + std::to_string(status) + ' ' + std::to_string(bytes);
  return out;
}

}  // namespace kvserver
