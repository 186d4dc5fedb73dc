/*
 * Keeps sealed values in a SQLite file, or in an in-memory database when the file cannot be used.
 * Opening takes the lock, then the key, then the database, and last tests the marker that ties key
 * and database together. Afterwards reads and writes go through three prepared statements, and a
 * damage code from one of them makes repair() close the database and open a store again.
 * Connection, statements and key are shared members that repair() may replace, so nothing taken
 * from them may be used after it.
 */
#include "platform/store/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/store/DamagedFile.h"
#include "platform/system/Files.h"

namespace platform {
namespace {

// A sealed blob is the nonce, the ciphertext and the tag in that order: 24 + n + 16 bytes for n
// bytes of text, so the 12-byte marker text takes 52.
constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// A sealed marker that tells whether the key file belongs to this database.
constexpr const char* kCheckName = "check";
constexpr const char* kCheckText = "kelvor store";

// The prefix keeps values apart from the marker: a value stored under "check" is bound to
// "kv:check", so it cannot pass for the marker, which is bound to "check".
std::string valueContext(const std::string& key) {
  return "kv:" + key;
}

int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a one-row PRAGMA; its first column goes to out.
int pragma(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* st = nullptr;
  out->clear();
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      if (t) *out = reinterpret_cast<const char*>(t);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The low byte of an extended code is its primary code: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A folder we may not write in (read-only, or not ours) is the user's to fix, not damage.
// An unnamed file shows it without leaving anything behind.
bool mayWriteIn(const std::string& folder, int* error) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  *error = errno;
  // Other errors, such as a file system without O_TMPFILE, say nothing about permission, so
  // opening goes on and meets any real obstacle later.
  return errno != EACCES && errno != EPERM && errno != EROFS;
}

// Stores made before their files were kept 0600 are closed to others here.
void keepPrivate(const std::string& path) {
  struct stat st {};
  // A link is left alone, since chmod() would change its target. Only the owner's bits stay: 0644
  // becomes 0600.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
    ::chmod(path.c_str(), st.st_mode & 0700);
}

std::vector<std::uint8_t> textBytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace

KeyValueStore::KeyValueStore(std::string folder)
    : folder_(std::move(folder)), dbPath_(folder_ + "/store.db"), keyPath_(folder_ + "/store.key") {
  if (sodium_init() < 0) Log::error("store: libsodium failed to start");
  open();
}

KeyValueStore::~KeyValueStore() {
  close();
}

void KeyValueStore::open() {
  if (openFile()) return;
  openMemory();
}

bool KeyValueStore::openFile() {
  if (!Files::createFolder(folder_)) {
    Log::warn("store: cannot create " + folder_ + "; values are kept for this run only");
    return false;
  }
  int error = 0;
  if (!mayWriteIn(folder_, &error)) {
    Log::warn("store: may not write in " + folder_ + ": " + std::strerror(error) +
              "; values are kept for this run only");
    return false;
  }
  if (!lock_.open(folder_ + "/store.lock")) {
    Log::warn("store: cannot open " + folder_ + "/store.lock: " + std::strerror(errno) +
              "; values are kept for this run only");
    return false;
  }
  if (!lock_.beginOpening() || !lock_.markInUse()) {
    Log::warn("store: another program keeps " + folder_ +
              " busy; values are kept for this run only");
    lock_.close();
    return false;
  }
  // The opening lock covers key, database and marker, so a program starting beside this one does
  // not meet a half-made store.
  bool ok = openLocked();
  lock_.endOpening();
  if (!ok) lock_.close();
  return ok;
}

bool KeyValueStore::openLocked() {
  bool fresh = false;
  key_ = StoreKey::open(keyPath_, &fresh);
  if (!key_) {
    Log::warn("store: no usable key file; values are kept for this run only");
    return false;
  }
  // Values sealed under an earlier key cannot be opened with a new one.
  if (fresh && Files::exists(dbPath_) && !recover("database belongs to a lost key")) return false;
  // Two rounds at most: damage found in the first is moved aside and the second starts on a new
  // file. Damage in the second round, or files another program has open, end the attempt.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string why;
    Outcome found = openDatabase(fresh, attempt == 0, &why);
    if (found == Outcome::ok) {
      persistent_ = true;
      return true;
    }
    close();
    if (found == Outcome::refused) {
      Log::warn("store: cannot open " + dbPath_ + ": " + why +
                "; values are kept for this run only");
      return false;
    }
    if (attempt > 0 || !recover(why)) break;
  }
  Log::warn("store: cannot open " + dbPath_ + "; values are kept for this run only");
  return false;
}

// Damaged means that a new file would help, refused that it would not; why is filled in for both.
// On failure db_ may be left open for the caller to close.
KeyValueStore::Outcome KeyValueStore::openDatabase(bool freshKey, bool firstTry, std::string* why) {
  // Made here rather than by SQLite, so that it is born 0600 (SQLite gives its side files
  // the mode of the database).
  bool created = false;
  struct stat st {};
  if (::lstat(dbPath_.c_str(), &st) != 0) {
    int fd = ::open(dbPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      *why = std::strerror(errno);
      return Outcome::refused;
    }
    ::close(fd);
    created = true;
  } else if (!S_ISREG(st.st_mode)) {
    *why = "database is not a file";
    return Outcome::damaged;
  }
  for (const char* side : {"", "-journal", "-wal", "-shm"}) keepPrivate(dbPath_ + side);

  int rc =
      sqlite3_open_v2(dbPath_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc == SQLITE_OK) rc = configure(true);
  if (rc != SQLITE_OK) {
    int sys = db_ ? sqlite3_system_errno(db_) : 0;
    *why = std::string(isDamage(rc) ? "database is damaged (" : "") + sqlite3_errstr(rc) +
           (sys ? std::string(": ") + std::strerror(sys) : "") + (isDamage(rc) ? ")" : "");
    return isDamage(rc) ? Outcome::damaged : Outcome::refused;
  }
  return checkKey(freshKey, created, firstTry, why);
}

void KeyValueStore::openMemory() {
  close();
  lock_.close();
  // Any key will do for values that end with the process; seal() and unseal() then work as for a
  // file.
  key_ = StoreKey::random();
  persistent_ = false;
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      configure(false) != SQLITE_OK) {
    Log::error("store: cannot open an in-memory database");
    close();
  }
}

int KeyValueStore::configure(bool onDisk) {
  sqlite3_busy_timeout(db_, 5000);
  sqlite3_extended_result_codes(db_, 1);
  int rc = SQLITE_OK;
  std::string out;
  if (onDisk) {
    // A file we may only read (0400, say) opens read-only; writes would fail one by one.
    if (sqlite3_db_readonly(db_, "main") == 1) return SQLITE_READONLY;
    // Setting the journal mode is the first touch of the file: a file that is not a
    // database fails here. A store kept in WAL mode before is checkpointed and changed
    // over; while an older program still has it open in that mode, it stays so.
    if ((rc = pragma(db_, "PRAGMA journal_mode=DELETE", &out)) != SQLITE_OK) return rc;
    // With the journal deleted at each commit, the folder is synced too.
    if ((rc = exec(db_, "PRAGMA synchronous=EXTRA")) != SQLITE_OK) return rc;
    // Faults found by quick_check come back as rows of text under a successful code, so the text
    // has to be compared.
    if ((rc = pragma(db_, "PRAGMA quick_check", &out)) != SQLITE_OK) return rc;
    if (out != "ok") return SQLITE_CORRUPT;
  }
  if ((rc = exec(db_,
                 "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, v BLOB NOT NULL);"
                 "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY NOT NULL, v BLOB NOT "
                 "NULL);")) != SQLITE_OK)
    return rc;
  for (auto [sql, st] : {std::pair{"SELECT v FROM kv WHERE k = ?1", &getStmt_},
                         std::pair{"INSERT OR REPLACE INTO kv(k, v) VALUES(?1, ?2)", &setStmt_},
                         std::pair{"DELETE FROM kv WHERE k = ?1", &removeStmt_}})
    if ((rc = sqlite3_prepare_v2(db_, sql, -1, st, nullptr)) != SQLITE_OK) return rc;
  return SQLITE_OK;
}

// A marker that opens means ok, one that does not means damage. Without a marker, an old database
// under an old key is damaged too, while a new file or key gets its marker now. A key file with no
// database beside it, for example, gives createdNow true and freshKey false, so the marker is
// written.
KeyValueStore::Outcome KeyValueStore::checkKey(bool freshKey, bool createdNow, bool firstTry,
                                               std::string* why) {
  // Read the marker, or place it, in one transaction (and under the opening lock).
  int rc = exec(db_, "BEGIN IMMEDIATE");
  sqlite3_stmt* st = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_, "SELECT v FROM meta WHERE name = ?1", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, kCheckName, -1, SQLITE_STATIC);
    rc = sqlite3_step(st);
  }
  Outcome found = Outcome::ok;
  if (rc == SQLITE_ROW) {
    auto plain = unseal(kCheckName, sqlite3_column_blob(st, 0),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    if (!plain || *plain != textBytes(kCheckText)) {
      *why = "database does not match the key file";
      found = Outcome::damaged;
    }
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE && !freshKey && !createdNow) {
    // Every store is marked when it is made: one without the marker lost its contents.
    *why = "database has lost its contents";
    found = Outcome::damaged;
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    if (!freshKey && firstTry)
      Log::warn("store: " + dbPath_ + " was missing; the stored values are lost");
    sqlite3_finalize(st);
    st = nullptr;
    auto blob = seal(kCheckName, textBytes(kCheckText));
    rc = sqlite3_prepare_v2(db_, "INSERT INTO meta(name, v) VALUES(?1, ?2)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, kCheckName, -1, SQLITE_STATIC);
      sqlite3_bind_blob(st, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_OK && found == Outcome::ok) rc = exec(db_, "COMMIT");
  // Also reached when COMMIT fails, which can leave the transaction open. If BEGIN failed, this
  // fails too and its result does not matter.
  if (rc != SQLITE_OK || found != Outcome::ok) exec(db_, "ROLLBACK");
  if (rc != SQLITE_OK) {
    *why = sqlite3_errstr(rc);
    return isDamage(rc) ? Outcome::damaged : Outcome::refused;
  }
  return found;
}

// May be called again without harm: finalizing null does nothing, and the pointers are cleared.
// Statements go first, since sqlite3_close_v2() keeps a connection alive until its last statement
// is gone.
void KeyValueStore::close() {
  for (sqlite3_stmt** st : {&getStmt_, &setStmt_, &removeStmt_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool KeyValueStore::recover(const std::string& reason) {
  close();
  // A rename does not disturb an open file: another program would go on writing to the moved
  // database while this one filled a new one.
  if (lock_.othersHaveItOpen()) {
    Log::warn("store: " + reason + ", but another program has " + dbPath_ +
              " open; values are kept for this run only");
    return false;
  }
  DamagedFile::moveAside(dbPath_, reason);
  // A journal left behind would be taken for that of the new database and could be rolled back
  // into it.
  DamagedFile::moveAside(dbPath_ + "-journal", reason);
  DamagedFile::moveAside(dbPath_ + "-wal", reason);
  ::remove((dbPath_ + "-shm").c_str());  // index of the log above; useless without it
  return true;
}

// Replaces the store after a statement met damage; the new one starts without the old values. The
// steps stop at the first failure, and the store then goes on in memory. Callers reset their
// statement first, because close() finalizes it.
void KeyValueStore::repair() {
  close();
  bool ok = persistent_ && lock_.beginOpening() && recover("database is damaged") && openLocked();
  lock_.endOpening();
  if (!ok) openMemory();
}

std::vector<std::uint8_t> KeyValueStore::seal(const std::string& ad,
                                              const std::vector<std::uint8_t>& plain) {
  std::vector<std::uint8_t> blob(kNonce + plain.size() + kTag);
  // Each blob gets a nonce of its own, as one key must never use a nonce twice; 24 random bytes
  // make a repeat practically impossible.
  randombytes_buf(blob.data(), kNonce);
  unsigned long long len = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(blob.data() + kNonce, &len, plain.data(), plain.size(),
                                             reinterpret_cast<const unsigned char*>(ad.data()),
                                             ad.size(), nullptr, blob.data(), key_->data());
  blob.resize(kNonce + len);
  return blob;
}

std::optional<std::vector<std::uint8_t>> KeyValueStore::unseal(const std::string& ad,
                                                               const void* blob, std::size_t size) {
  // Fewer than 40 bytes cannot be a blob, and the size below would wrap round to a huge number.
  // Exactly 40 is a sealed empty value.
  if (!blob || size < kNonce + kTag) return std::nullopt;
  const auto* p = static_cast<const unsigned char*>(blob);
  std::vector<std::uint8_t> plain(size - kNonce - kTag);
  unsigned long long len = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          plain.data(), &len, nullptr, p + kNonce, size - kNonce,
          reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), p, key_->data()) != 0)
    return std::nullopt;
  plain.resize(len);
  return plain;
}

std::optional<std::vector<std::uint8_t>> KeyValueStore::get(const std::string& key) {
  if (!getStmt_) return std::nullopt;
  sqlite3_bind_text(getStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(getStmt_);
  std::optional<std::vector<std::uint8_t>> out;
  bool unreadable = false;
  if (rc == SQLITE_ROW) {
    // Opened before the reset, since the column's memory is valid only until then.
    out = unseal(valueContext(key), sqlite3_column_blob(getStmt_, 0),
                 static_cast<std::size_t>(sqlite3_column_bytes(getStmt_, 0)));
    unreadable = !out;
  }
  sqlite3_reset(getStmt_);
  sqlite3_clear_bindings(getStmt_);
  if (unreadable) Log::warn("store: the value of \"" + key + "\" cannot be opened; read as absent");
  if (isDamage(rc)) repair();
  return out;
}

bool KeyValueStore::set(const std::string& key, const std::vector<std::uint8_t>& value) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!setStmt_) return false;
    // Sealed again in each round, because repair() may have put another key in key_.
    auto blob = seal(valueContext(key), value);
    sqlite3_bind_text(setStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(setStmt_, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(setStmt_);
    sqlite3_reset(setStmt_);
    sqlite3_clear_bindings(setStmt_);
    if (rc == SQLITE_DONE) return true;
    if (!isDamage(rc)) {
      Log::warn(std::string("store: cannot write \"") + key + "\": " + sqlite3_errstr(rc));
      return false;
    }
    repair();
  }
  return false;
}

// Removing an absent key is a success as well, since a DELETE without matching rows ends in
// SQLITE_DONE. Damage is not tried again: the repaired store holds no values, and the result is
// false.
bool KeyValueStore::remove(const std::string& key) {
  if (!removeStmt_) return false;
  sqlite3_bind_text(removeStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(removeStmt_);
  sqlite3_reset(removeStmt_);
  sqlite3_clear_bindings(removeStmt_);
  if (isDamage(rc)) repair();
  return rc == SQLITE_DONE;
}

// An absent key and a stored empty text look alike here; get() tells them apart.
std::string KeyValueStore::getText(const std::string& key) {
  auto v = get(key);
  return v ? std::string(v->begin(), v->end()) : std::string();
}

bool KeyValueStore::setText(const std::string& key, const std::string& value) {
  return set(key, textBytes(value));
}

namespace {
// The program's store, opened on first use in the data folder of the moment.
struct SharedStore {
  std::unique_ptr<KeyValueStore> store;
};
std::unique_ptr<KeyValueStore>& sharedSlot() {
  return Runtime::current().get<SharedStore>().store;
}
}  // namespace

// The reference holds until closeShared() destroys the store. The folder is asked for only when
// the slot is empty, so a changed data folder takes effect after closeShared().
KeyValueStore& KeyValueStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<KeyValueStore>(Files::dataDir());
  return *slot;
}

void KeyValueStore::closeShared() {
  sharedSlot().reset();
}

}  // namespace platform
