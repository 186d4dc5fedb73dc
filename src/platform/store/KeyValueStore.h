#pragma once
// The app's private key-value store: text keys, byte values.
//
// SQLite with a rollback journal and synchronous commits, so a value is in store.db itself
// when set() returns true: losing the journal afterwards cannot take it back, and a
// database that lost its contents (emptied, deleted) is noticed through the sealed marker
// that every store holds. Every value is sealed (XChaCha20-Poly1305, bound to its key) under the
// key in StoreKey's file, so the database file never holds a value in the clear and a
// value copied under another key does not open. A damaged database or key file is moved
// aside and a new store created (with a line in the developer log); when the disk refuses
// altogether, or a file is one we may not read, the store lives in memory for this run and
// leaves the files as they are. Several programs may open one store: StoreLock keeps their
// starts apart, and nothing they have open is moved aside. The files are the user's alone
// (0600). Nothing here throws.
//
// App thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/StoreKey.h"
#include "platform/store/StoreLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class KeyValueStore {
 public:
  // Opens (or creates) the store in folder: store.db and store.key.
  explicit KeyValueStore(std::string folder);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // nullopt when the key was never written (or its value cannot be opened).
  std::optional<std::vector<std::uint8_t>> get(const std::string& key);
  // True when the value is durably stored.
  bool set(const std::string& key, const std::vector<std::uint8_t>& value);
  bool remove(const std::string& key);

  // The same for text values (UTF-8 bytes, no terminator); "" when absent.
  std::string getText(const std::string& key);
  bool setText(const std::string& key, const std::string& value);

  // False while the store runs in memory because its folder cannot be written.
  bool persistent() const { return persistent_; }
  const std::string& databasePath() const { return dbPath_; }
  const std::string& keyPath() const { return keyPath_; }

  // The app's store in Files::dataDir(), opened on first use.
  static KeyValueStore& shared();
  // Closes the shared store (the next shared() opens it again, e.g. in another folder).
  static void closeShared();

 private:
  std::string folder_;
  std::string dbPath_;
  std::string keyPath_;
  std::optional<StoreKey> key_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* getStmt_ = nullptr;
  sqlite3_stmt* setStmt_ = nullptr;
  sqlite3_stmt* removeStmt_ = nullptr;
  bool persistent_ = false;
  StoreLock lock_;

  // What opening the database found: damage is moved aside, a refusal is left alone.
  enum class Outcome { ok, damaged, refused };

  void open();
  bool openFile();
  bool openLocked();
  Outcome openDatabase(bool freshKey, bool firstTry, std::string* why);
  void openMemory();
  int configure(bool onDisk);
  Outcome checkKey(bool freshKey, bool createdNow, bool firstTry, std::string* why);
  void close();
  bool recover(const std::string& reason);
  void repair();
  std::vector<std::uint8_t> seal(const std::string& ad, const std::vector<std::uint8_t>& plain);
  std::optional<std::vector<std::uint8_t>> unseal(const std::string& ad, const void* blob,
                                                  std::size_t size);
};

}  // namespace platform
