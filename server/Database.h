#pragma once

#include <filesystem>
#include <mutex>
#include <string>

struct sqlite3;

namespace kvserver {

// One SQLite connection shared by the request threads; callers hold `mutex()` around each unit
// of work. All statements go through `Statement`, with bound parameters only.
class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens or creates the file (readable by the owner only).
  bool open(const std::filesystem::path& path, std::string* error);
  // Runs fixed SQL text of our own (schema, pragmas); never outside input.
  bool execScript(const char* sql, std::string* error);
  sqlite3* handle() const { return db_; }
  std::mutex& mutex() { return mutex_; }
  std::string lastError() const;

 private:
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace kvserver
