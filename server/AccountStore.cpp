#include "server/AccountStore.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "server/Database.h"
#include "server/Statement.h"

namespace kvserver {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  key_hash BLOB PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS login_failures (
  subject TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS login_failures_subject ON login_failures(subject, at);
)sql";

int64_t now() {
  return static_cast<int64_t>(std::time(nullptr));
}

bool hashPassword(std::string_view password, std::string& out) {
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return false;
  }
  out = hash;
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

AccountStore::AccountStore(Database& db, LoginLimits limits) : db_(db), limits_(limits) {}

bool AccountStore::init(std::string* error) {
  if (sodium_init() < 0) {
    if (error) *error = "libsodium could not be initialised";
    return false;
  }
  {
    std::lock_guard lock(db_.mutex());
    if (!db_.execScript(kSchema, error)) return false;
  }
  unsigned char random[32];
  randombytes_buf(random, sizeof random);
  if (!hashPassword(std::string_view(reinterpret_cast<const char*>(random), sizeof random),
                    dummyHash_)) {
    if (error) *error = "password hashing is not available (out of memory?)";
    return false;
  }
  return true;
}

AccountStore::Created AccountStore::create(std::string_view name, std::string_view email,
                                           std::string_view password) {
  std::lock_guard hashing(hashing_);
  {
    std::lock_guard lock(db_.mutex());
    Statement taken(db_,
                    "SELECT name = ?1 COLLATE NOCASE AS same FROM accounts "
                    "WHERE name = ?1 OR email = ?2 ORDER BY same DESC LIMIT 1");
    taken.bind(1, name).bind(2, email);
    if (taken.row()) return taken.integer(0) ? Created::NameTaken : Created::EmailTaken;
  }
  std::string hash;
  if (!hashPassword(password, hash)) return Created::Failed;
  std::lock_guard lock(db_.mutex());
  Statement insert(db_,
                   "INSERT INTO accounts (name, email, password_hash, created_at) "
                   "VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, name).bind(2, email).bind(3, hash).bind(4, now());
  if (insert.run()) return Created::Ok;
  return insert.constraintFailed() ? Created::NameTaken : Created::Failed;
}

bool AccountStore::find(std::string_view identifier, Account& out) {
  const bool byEmail = identifier.find('@') != std::string_view::npos;
  std::lock_guard lock(db_.mutex());
  Statement q(db_, byEmail ? "SELECT id, name, password_hash FROM accounts WHERE email = ?1"
                           : "SELECT id, name, password_hash FROM accounts WHERE name = ?1");
  q.bind(1, identifier);
  if (!q.row()) return false;
  out = {q.integer(0), q.text(1), q.text(2)};
  return true;
}

int AccountStore::failures(const std::string& subject, int64_t since) {
  std::lock_guard lock(db_.mutex());
  Statement q(db_, "SELECT COUNT(*) FROM login_failures WHERE subject = ?1 AND at > ?2");
  q.bind(1, subject).bind(2, since);
  return q.row() ? static_cast<int>(q.integer(0)) : 0;
}

void AccountStore::recordFailure(const std::string& subject, int64_t at) {
  std::lock_guard lock(db_.mutex());
  Statement(db_, "INSERT INTO login_failures (subject, at) VALUES (?1, ?2)")
      .bind(1, subject)
      .bind(2, at)
      .run();
}

void AccountStore::clearFailures(const std::string& subject) {
  std::lock_guard lock(db_.mutex());
  Statement(db_, "DELETE FROM login_failures WHERE subject = ?1").bind(1, subject).run();
}

std::string AccountStore::newSession(int64_t accountId, int64_t at) {
  unsigned char key[32];
  randombytes_buf(key, sizeof key);
  unsigned char keyHash[crypto_generichash_BYTES];
  crypto_generichash(keyHash, sizeof keyHash, key, sizeof key, nullptr, 0);
  std::lock_guard lock(db_.mutex());
  Statement insert(db_,
                   "INSERT INTO sessions (key_hash, account_id, created_at) VALUES (?1, ?2, ?3)");
  insert.bindBlob(1, keyHash, sizeof keyHash).bind(2, accountId).bind(3, at);
  if (!insert.run()) return {};
  char hex[sizeof key * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, key, sizeof key);
  return hex;
}

AccountStore::Login AccountStore::login(std::string_view identifier, std::string_view password,
                                        std::string_view address) {
  std::lock_guard hashing(hashing_);
  const int64_t t = now();
  const int64_t since = t - limits_.window.count();
  {
    std::lock_guard lock(db_.mutex());
    Statement(db_, "DELETE FROM login_failures WHERE at <= ?1").bind(1, since).run();
  }
  const std::string addressSubject = "address:" + std::string(address);
  if (failures(addressSubject, since) >= limits_.maxFailuresPerAddress) {
    return {Login::Status::Locked, {}, {}};
  }
  Account account;
  const bool found = !identifier.empty() && find(identifier, account);
  // Unknown names are limited like accounts, so a lock-out does not tell which names exist.
  const std::string subject =
      found ? "account:" + std::to_string(account.id) : "name:" + lower(identifier);
  if (failures(subject, since) >= limits_.maxFailuresPerAccount) {
    return {Login::Status::Locked, {}, {}};
  }
  const std::string& hash = found ? account.hash : dummyHash_;
  const bool verified =
      crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
  if (!found || !verified) {
    recordFailure(subject, t);
    recordFailure(addressSubject, t);
    return {Login::Status::Wrong, {}, {}};
  }
  clearFailures(subject);
  std::string key = newSession(account.id, t);
  if (key.empty()) return {Login::Status::Failed, {}, {}};
  return {Login::Status::Ok, account.name, std::move(key)};
}

}  // namespace kvserver
