#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace kvserver {

class Database;

// Upload bytes per client address in the last hour, including uploads still arriving, so one
// client cannot fill the disk however many uploads it starts at once. Bytes that arrived count
// whether or not they made a song.
class UploadQuota {
 public:
  static constexpr int64_t kWindowSeconds = 3600;

  // `bytesPerHour` 0: no limit. `now` gives the wall clock in seconds.
  UploadQuota(Database& db, uint64_t bytesPerHour, std::function<int64_t()> now);

  bool init(std::string* error);
  // Claims `announced` bytes (0 when the length is not known) for an upload about to be read;
  // false when they do not fit in what is left. Every claim is ended with `end`.
  bool begin(const std::string& address, uint64_t announced);
  // Whether `received` bytes so far still fit the claim an unknown-length upload made.
  bool fits(const std::string& address, uint64_t announced, uint64_t received);
  void end(const std::string& address, uint64_t announced, uint64_t received);
  // Seconds until some of the address's hour is free again.
  int64_t retryAfter(const std::string& address);

 private:
  uint64_t used(const std::string& address, int64_t now);

  Database& db_;
  uint64_t bytesPerHour_;
  std::function<int64_t()> now_;
  std::mutex mutex_;  // the claims, and a check with its claim as one step
  std::map<std::string, uint64_t> claimed_;
};

}  // namespace kvserver
