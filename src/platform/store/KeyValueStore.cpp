#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/store/DamagedFile.h"
#include "platform/system/Files.h"
#include "platform/core/Runtime.h"

namespace platform {
namespace {

constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// A sealed marker that tells whether the key file belongs to this database.
constexpr const char* kCheckName = "check";
constexpr const char* kCheckText = "kelvor store";

std::string valueContext(const std::string& key) {
  return "kv:" + key;
}

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a one-row PRAGMA and returns its first column ("" on failure).
std::string pragma(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (t) out = reinterpret_cast<const char*>(t);
  }
  sqlite3_finalize(st);
  return out;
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
  bool fresh = false;
  key_ = StoreKey::open(keyPath_, &fresh);
  if (!key_) {
    Log::warn("store: no key file; values are kept for this run only");
    return false;
  }
  // Values sealed under an earlier key cannot be opened with a new one.
  if (fresh && Files::exists(dbPath_)) recover("database belongs to a lost key");
  for (int attempt = 0; attempt < 2; ++attempt) {
    int rc =
        sqlite3_open_v2(dbPath_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc == SQLITE_OK && configure(true)) {
      if (checkKey()) {
        persistent_ = true;
        return true;
      }
      close();
      recover("database does not match the key file");
      continue;
    }
    close();
    if (attempt == 0) recover("database cannot be opened");
  }
  Log::warn("store: cannot open " + dbPath_ + "; values are kept for this run only");
  return false;
}

void KeyValueStore::openMemory() {
  close();
  key_ = StoreKey::random();
  persistent_ = false;
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      !configure(false)) {
    Log::error("store: cannot open an in-memory database");
    close();
  }
}

bool KeyValueStore::configure(bool onDisk) {
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 1);
  if (onDisk) {
    // Reading the journal mode is the first touch of the file: a file that is not a
    // database fails here.
    if (pragma(db_, "PRAGMA journal_mode=WAL") != "wal") return false;
    if (!exec(db_, "PRAGMA synchronous=FULL")) return false;
    if (pragma(db_, "PRAGMA quick_check") != "ok") return false;
  }
  if (!exec(db_,
            "CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, v BLOB NOT NULL);"
            "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY NOT NULL, v BLOB NOT NULL);"))
    return false;
  return sqlite3_prepare_v2(db_, "SELECT v FROM kv WHERE k = ?1", -1, &getStmt_, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(k, v) VALUES(?1, ?2)", -1, &setStmt_,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE k = ?1", -1, &removeStmt_, nullptr) ==
             SQLITE_OK;
}

bool KeyValueStore::checkKey() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT v FROM meta WHERE name = ?1", -1, &st, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, kCheckName, -1, SQLITE_STATIC);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    auto plain = unseal(kCheckName, sqlite3_column_blob(st, 0),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    sqlite3_finalize(st);
    return plain && *plain == textBytes(kCheckText);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return false;
  // A new database: mark it as ours.
  auto blob = seal(kCheckName, textBytes(kCheckText));
  if (sqlite3_prepare_v2(db_, "INSERT INTO meta(name, v) VALUES(?1, ?2)", -1, &st, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, kCheckName, -1, SQLITE_STATIC);
  sqlite3_bind_blob(st, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(st);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

void KeyValueStore::close() {
  for (sqlite3_stmt** st : {&getStmt_, &setStmt_, &removeStmt_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void KeyValueStore::recover(const std::string& reason) {
  close();
  DamagedFile::moveAside(dbPath_, reason);
  DamagedFile::moveAside(dbPath_ + "-wal", reason);
  ::remove((dbPath_ + "-shm").c_str());  // index of the log above; useless without it
}

bool KeyValueStore::isDamage(int rc) const {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::vector<std::uint8_t> KeyValueStore::seal(const std::string& ad,
                                              const std::vector<std::uint8_t>& plain) {
  std::vector<std::uint8_t> blob(kNonce + plain.size() + kTag);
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
    out = unseal(valueContext(key), sqlite3_column_blob(getStmt_, 0),
                 static_cast<std::size_t>(sqlite3_column_bytes(getStmt_, 0)));
    unreadable = !out;
  }
  sqlite3_reset(getStmt_);
  sqlite3_clear_bindings(getStmt_);
  if (unreadable) Log::warn("store: the value of \"" + key + "\" cannot be opened; read as absent");
  if (isDamage(rc)) {
    recover("database is damaged");
    open();
  }
  return out;
}

bool KeyValueStore::set(const std::string& key, const std::vector<std::uint8_t>& value) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!setStmt_) return false;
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
    recover("database is damaged");
    open();
  }
  return false;
}

bool KeyValueStore::remove(const std::string& key) {
  if (!removeStmt_) return false;
  sqlite3_bind_text(removeStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(removeStmt_);
  sqlite3_reset(removeStmt_);
  sqlite3_clear_bindings(removeStmt_);
  if (isDamage(rc)) {
    recover("database is damaged");
    open();
  }
  return rc == SQLITE_DONE;
}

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
std::unique_ptr<KeyValueStore>& sharedSlot() { return Runtime::current().get<SharedStore>().store; }
}  // namespace

KeyValueStore& KeyValueStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_unique<KeyValueStore>(Files::dataDir());
  return *slot;
}

void KeyValueStore::closeShared() {
  sharedSlot().reset();
}

}  // namespace platform
