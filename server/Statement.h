#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace kvserver {

class Database;

// A prepared statement; values only ever enter SQL as bound parameters (1-based indexes).
class Statement {
 public:
  Statement(Database& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, int64_t value);
  Statement& bindBlob(int index, const void* data, size_t size);
  // Steps once: true while a row is available.
  bool row();
  // Steps to the end: true when the statement completed.
  bool run();
  // The last step failed on a UNIQUE or other constraint.
  bool constraintFailed() const { return constraint_; }

  int64_t integer(int column) const;
  std::string text(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool constraint_ = false;
};

}  // namespace kvserver
