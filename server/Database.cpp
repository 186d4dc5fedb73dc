#include "server/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvserver {

Database::~Database() {
  if (db_) sqlite3_close(db_);
}

bool Database::open(const std::filesystem::path& path, std::string* error) {
  // Create the file private before SQLite writes password hashes into it (its journal files take
  // the same mode). No umask games: the server may share its process with other threads.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot create " + path.string();
    return false;
  }
  ::close(fd);
  const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    if (error) *error = "cannot open " + path.string() + ": " + lastError();
    return false;
  }
  ::chmod(path.c_str(), 0600);
  sqlite3_busy_timeout(db_, 5000);
  return execScript("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", error);
}

bool Database::execScript(const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    if (error) *error = message ? message : "SQLite error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

std::string Database::lastError() const {
  return db_ ? sqlite3_errmsg(db_) : "no database";
}

}  // namespace kvserver
