/*
 * Runs one SQL statement: the constructor prepares it, values are bound, then row() steps to each
 * result for reading columns, or run() steps to the end. When preparing fails the handle stays
 * null, which turns binding into a no-op and makes row() and run() return false.
 */
#include "server/Statement.h"

#include <sqlite3.h>

#include "server/Database.h"

namespace kvserver {

Statement::Statement(Database& db, const char* sql) {
  if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::string_view text) {
  if (stmt_) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go away
    // before the step.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bindBlob(int index, const void* data, size_t size) {
  if (stmt_) sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
  return *this;
}

bool Statement::row() {
  if (!stmt_) return false;
  const int rc = sqlite3_step(stmt_);
  // The low byte holds the primary code, so extended codes match too: SQLITE_CONSTRAINT_UNIQUE is
  // 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
  constraint_ = (rc & 0xff) == SQLITE_CONSTRAINT;
  return rc == SQLITE_ROW;
}

bool Statement::run() {
  if (!stmt_) return false;
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  constraint_ = (rc & 0xff) == SQLITE_CONSTRAINT;
  return rc == SQLITE_DONE;
}

// Call this after row() has returned true; unlike binding and stepping, it does not check for a
// null handle.
int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
  // SQL NULL comes back as a null pointer and becomes an empty string.
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

}  // namespace kvserver
