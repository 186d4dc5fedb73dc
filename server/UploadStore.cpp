/*
 * Keeps each song as a file in dir_ plus a row in the uploads table, and treats the row as proof
 * that the file may be handed out. A body is written to a path from incomingPath, then commit
 * renames it and adds the row, after which list and fileOf can find it. init has to succeed before
 * the rest is used, since it readies libsodium, the folder and the table.
 */
#include "server/UploadStore.h"

#include <sodium.h>

#include <ctime>
#include <mutex>
#include <system_error>

#include "server/Database.h"
#include "server/SafePath.h"
#include "server/Statement.h"

namespace kvserver {

namespace {

// One transaction: a new database pays one sync for it, not one a statement.
constexpr const char* kSchema = R"sql(
BEGIN;
CREATE TABLE IF NOT EXISTS uploads (
  id INTEGER PRIMARY KEY,
  stored_name TEXT NOT NULL UNIQUE,
  client_name TEXT NOT NULL,
  artist TEXT NOT NULL,
  song_name TEXT NOT NULL,
  size INTEGER NOT NULL,
  uploaded_at INTEGER NOT NULL);
COMMIT;
)sql";

constexpr const char* kIncomingPrefix = ".incoming-";

// Gives two hex digits a byte, so 12 bytes make 24 characters. sodium_bin2hex also writes a
// closing NUL, which needs the extra place and is then popped off.
std::string randomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

}  // namespace

UploadStore::UploadStore(Database& db, std::filesystem::path dir) : db_(db), dir_(std::move(dir)) {}

bool UploadStore::init(std::string* error) {
  // sodium_init returns 1 when the library was already set up, so only a negative result is a
  // failure.
  if (sodium_init() < 0) {
    if (error) *error = "libsodium could not be initialised";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    if (error) *error = "cannot create " + dir_.string() + ": " + ec.message();
    return false;
  }
  std::lock_guard lock(db_.mutex());
  return db_.execScript(kSchema, error);
}

// Goes by the name prefix alone, so an upload in progress would lose its file too. If the folder
// can't be opened, the loop has nothing to visit.
void UploadStore::removeLeftovers() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
    if (entry.path().filename().string().rfind(kIncomingPrefix, 0) == 0) {
      std::filesystem::remove(entry.path(), ec);
    }
  }
}

std::filesystem::path UploadStore::incomingPath() const {
  return dir_ / (kIncomingPrefix + randomHex(12));
}

std::optional<std::string> UploadStore::commit(const std::filesystem::path& incoming,
                                               const std::string& clientName,
                                               const std::string& artist,
                                               const std::string& songName, uint64_t size) {
  std::error_code ec;
  const std::string name = randomHex(12) + ".mp3";
  const std::filesystem::path target = dir_ / name;
  // Both paths lie in dir_, so this is a rename within one folder, not a copy. It comes before the
  // insert so that a row isn't visible while its file still has the incoming name.
  std::filesystem::rename(incoming, target, ec);
  if (ec) {
    std::filesystem::remove(incoming, ec);
    return std::nullopt;
  }
  std::lock_guard lock(db_.mutex());
  Statement insert(db_,
                   "INSERT INTO uploads (stored_name, client_name, artist, song_name, size, "
                   "uploaded_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.bind(1, name)
      .bind(2, clientName)
      .bind(3, artist)
      .bind(4, songName)
      .bind(5, static_cast<int64_t>(size))
      .bind(6, static_cast<int64_t>(std::time(nullptr)));
  if (!insert.run()) {
    // Without a row fileOf would refuse the name, so the renamed file is removed as well.
    std::filesystem::remove(target, ec);
    return std::nullopt;
  }
  return name;
}

std::vector<ContentLibrary::Song> UploadStore::list() {
  std::vector<ContentLibrary::Song> out;
  std::lock_guard lock(db_.mutex());
  Statement q(db_, "SELECT stored_name, artist, song_name FROM uploads ORDER BY id");
  while (q.row()) out.push_back({q.text(0), q.text(1), q.text(2)});
  return out;
}

// Asks the table first, so an incoming file is refused even though it lies in the same folder. The
// inner block releases the database lock before the path is resolved.
std::optional<std::filesystem::path> UploadStore::fileOf(const std::string& storedName) {
  {
    std::lock_guard lock(db_.mutex());
    Statement q(db_, "SELECT 1 FROM uploads WHERE stored_name = ?1");
    q.bind(1, storedName);
    if (!q.row()) return std::nullopt;
  }
  return SafePath::resolve(dir_, storedName);
}

}  // namespace kvserver
