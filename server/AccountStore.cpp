/*
 * Keeps accounts, sessions and failed logins in the database and runs password hashing in turns
 * granted by a queue. A login removes expired rows, looks up the account, reserves an attempt
 * under the failure limits, waits for a hashing turn, and then records failures or stores a
 * session. init must succeed first, as it prepares libsodium and the tables. The database mutex is
 * not held while hashing, so other queries can go on. Where two locks are needed, attemptsMutex_
 * or dummyMutex_ is taken before the database mutex; the reverse order could deadlock.
 */
#include "server/AccountStore.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "server/Database.h"
#include "server/Statement.h"

namespace kvserver {

namespace {

// One transaction: a new database pays one sync for it, not one a statement.
constexpr const char* kSchema = R"sql(
BEGIN;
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
CREATE TABLE IF NOT EXISTS server_state (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL);
COMMIT;
)sql";

constexpr const char* kDummyHashKey = "login_dummy_hash";

// Folds the case of unknown names, so that "Bob" and "BOB" share one failure count, as they would
// share one account.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// The queue is built from the member, not from the moved-from parameter, so settings_ must be
// declared before hashing_ in the class.
AccountStore::AccountStore(Database& db, Settings settings)
    : db_(db),
      settings_(std::move(settings)),
      hashing_(settings_.hashingRuns, settings_.hashingWaits) {}

int64_t AccountStore::now() const {
  return settings_.now ? settings_.now() : static_cast<int64_t>(std::time(nullptr));
}

bool AccountStore::init(std::string* error) {
  // Only a negative result is an error; libsodium returns 1 when it was already initialised.
  if (sodium_init() < 0) {
    if (error) *error = "libsodium could not be initialised";
    return false;
  }
  {
    std::lock_guard lock(db_.mutex());
    if (!db_.execScript(kSchema, error)) return false;
  }
  return true;
}

// The text holds a fresh random salt and the cost beside the hash, so the same password gives a
// different text each time and verify needs nothing else stored.
bool AccountStore::hash(std::string_view password, std::string& out) {
  if (settings_.onWork) settings_.onWork(PasswordWork::Hash);
  char text[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(text, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return false;
  }
  out = text;
  return true;
}

bool AccountStore::verify(const std::string& hash, std::string_view password) {
  if (settings_.onWork) settings_.onWork(PasswordWork::Verify);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// Returns an empty string when there is no row or its hash is not usable; checkUnknown then makes
// a new one.
std::string AccountStore::storedDummyHash() {
  std::string value;
  {
    std::lock_guard lock(db_.mutex());
    Statement q(db_, "SELECT value FROM server_state WHERE name = ?1");
    q.bind(1, kDummyHashKey);
    if (!q.row()) return {};
    value = q.text(0);
  }
  // Only a well-formed hash with today's cost is used: a cheaper one would make unknown names
  // answer faster than real ones.
  if (value.size() >= crypto_pwhash_STRBYTES ||
      crypto_pwhash_str_needs_rehash(value.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return {};
  }
  return value;
}

// A login that matches no account still costs one Argon2id run, so its answer time does not tell
// which names exist. The hash it checks against (of a random password) is kept in the database;
// the first such login in a new data folder makes it, and making it is that login's one run.
bool AccountStore::checkUnknown(std::string_view password) {
  // Copied out so that the slow verify runs without dummyMutex_, and other logins are not held up
  // behind it.
  std::string known;
  {
    std::lock_guard lock(dummyMutex_);
    if (dummyHash_.empty()) dummyHash_ = storedDummyHash();
    known = dummyHash_;
  }
  if (!known.empty()) {
    // The outcome is dropped on purpose: true from this method means that the work was done, not
    // that a password matched.
    verify(known, password);
    return true;
  }
  // Two such logins at the same time may each make a hash. Either will serve, and the later
  // assignment replaces the earlier.
  unsigned char random[32];
  randombytes_buf(random, sizeof random);
  std::string made;
  if (!hash(std::string_view(reinterpret_cast<const char*>(random), sizeof random), made)) {
    return false;
  }
  {
    std::lock_guard lock(dummyMutex_);
    dummyHash_ = made;
  }
  std::lock_guard lock(db_.mutex());
  // Not kept (read-only folder?): it is made again at the next start, which costs nothing more.
  Statement(db_, "INSERT OR REPLACE INTO server_state (name, value) VALUES (?1, ?2)")
      .bind(1, kDummyHashKey)
      .bind(2, made)
      .run();
  return true;
}

// Looks for a clash before hashing, so a taken name costs no hashing run. The database is unlocked
// during the hashing, so another registration may get in between; the UNIQUE columns then make the
// insert fail instead of storing a duplicate.
AccountStore::Created AccountStore::create(std::string_view name, std::string_view email,
                                           std::string_view password) {
  {
    std::lock_guard lock(db_.mutex());
    // Two rows can match, one by name and one by address. The name match has same = 1 and sorts
    // first, so NameTaken is reported when both are taken.
    Statement taken(db_,
                    "SELECT name = ?1 COLLATE NOCASE AS same FROM accounts "
                    "WHERE name = ?1 OR email = ?2 ORDER BY same DESC LIMIT 1");
    taken.bind(1, name).bind(2, email);
    if (taken.row()) return taken.integer(0) ? Created::NameTaken : Created::EmailTaken;
  }
  std::string passwordHash;
  {
    // Registrations do not ask for urgency, which login gives to clients without recent failures.
    // The block ends the turn before the database is locked again.
    const HashingQueue::Turn turn(hashing_, false);
    if (!turn.granted()) return Created::Busy;
    if (!hash(password, passwordHash)) return Created::Failed;
  }
  std::lock_guard lock(db_.mutex());
  Statement insert(db_,
                   "INSERT INTO accounts (name, email, password_hash, created_at) "
                   "VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, name).bind(2, email).bind(3, passwordHash).bind(4, now());
  if (insert.run()) return Created::Ok;
  return insert.constraintFailed() ? Created::NameTaken : Created::Failed;
}

// Names cannot hold '@', so its presence picks the column. Both columns ignore ASCII case, and the
// name handed out is spelled as it was registered.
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

// Only a hash of the key is stored, so the table does not reveal keys that could be used. A fast
// hash without salt is enough because the key is 32 random bytes, not a chosen password. The
// client gets it as 64 hex digits, or an empty string if the insert failed.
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
  const int64_t t = now();
  // With a window of 900 and t = 10000 this is 9100: a failure at 9100 is deleted below, one at
  // 9101 still counts.
  const int64_t since = t - settings_.limits.window.count();
  {
    std::lock_guard lock(db_.mutex());
    Statement(db_, "DELETE FROM login_failures WHERE at <= ?1").bind(1, since).run();
    Statement(db_, "DELETE FROM sessions WHERE created_at <= ?1")
        .bind(1, t - settings_.sessionLifetime.count())
        .run();
  }
  // The prefixes keep addresses, accounts and unknown names apart in the one subject column. A
  // known account is counted by its id, so switching between its name and e-mail address gives no
  // extra attempts.
  const std::string addressSubject = "address:" + std::string(address);
  Account account;
  const bool found = !identifier.empty() && find(identifier, account);
  // Unknown names are limited like accounts, so a lock-out does not tell which names exist.
  const std::string subject =
      found ? "account:" + std::to_string(account.id) : "name:" + lower(identifier);
  bool urgent = false;
  {
    // Counting and reserving happen under one lock; otherwise parallel logins could all read the
    // same count and pass together. With a limit of 5, 3 recorded failures and 2 pending attempts
    // already lock the next one out.
    std::lock_guard lock(attemptsMutex_);
    const int byAddress = failures(addressSubject, since);
    const int bySubject = failures(subject, since);
    if (byAddress + pending_[addressSubject] >= settings_.limits.maxFailuresPerAddress ||
        bySubject + pending_[subject] >= settings_.limits.maxFailuresPerAccount) {
      // Reading pending_ with [] creates missing entries at zero; they are removed so that refused
      // logins do not make the map grow.
      if (pending_[addressSubject] == 0) pending_.erase(addressSubject);
      if (pending_[subject] == 0) pending_.erase(subject);
      return {Login::Status::Locked, {}, {}};
    }
    // A client with no recent failures goes before those guessing.
    urgent = byAddress == 0 && bySubject == 0;
    ++pending_[addressSubject];
    ++pending_[subject];
  }
  // Ends the pending count; a failure is recorded before it, so the count never dips meanwhile.
  struct Pending {
    AccountStore& store;
    const std::string& a;
    const std::string& b;
    // Runs on every return below, whatever the outcome. The object is declared after the two
    // strings it refers to, so it is destroyed before them.
    ~Pending() {
      std::lock_guard lock(store.attemptsMutex_);
      for (const std::string* s : {&a, &b}) {
        if (--store.pending_[*s] <= 0) store.pending_.erase(*s);
      }
    }
  } pending{*this, addressSubject, subject};

  bool verified = false;
  {
    // One turn covers both branches, so known and unknown names wait in the same queue. The block
    // ends it before the result is written to the database.
    const HashingQueue::Turn turn(hashing_, urgent);
    if (!turn.granted()) return {Login::Status::Busy, {}, {}};
    if (found) {
      verified = verify(account.hash, password);
    } else if (!checkUnknown(password)) {
      return {Login::Status::Failed, {}, {}};
    }
  }
  // An unknown name leaves verified false and gets the same answer as a wrong password. Busy and
  // Failed return earlier without recording a failure, so a loaded server does not lock anyone
  // out.
  if (!verified) {
    recordFailure(subject, t);
    recordFailure(addressSubject, t);
    return {Login::Status::Wrong, {}, {}};
  }
  // The address keeps its failures: otherwise a client could log in to its own account now and
  // then to reset the count while guessing at others.
  clearFailures(subject);
  std::string key = newSession(account.id, t);
  if (key.empty()) return {Login::Status::Failed, {}, {}};
  return {Login::Status::Ok, account.name, std::move(key)};
}

std::string AccountStore::sessionOwner(std::string_view keyHex) {
  unsigned char key[32];
  size_t length = 0;
  // Exactly 64 hex digits are accepted. With no characters to ignore and no end pointer,
  // sodium_hex2bin fails on any other character.
  if (keyHex.size() != sizeof key * 2 ||
      sodium_hex2bin(key, sizeof key, keyHex.data(), keyHex.size(), nullptr, &length, nullptr) !=
          0 ||
      length != sizeof key) {
    return {};
  }
  unsigned char keyHash[crypto_generichash_BYTES];
  // Must stay the same unkeyed hash and length as in newSession, or no stored session would be
  // found.
  crypto_generichash(keyHash, sizeof keyHash, key, sizeof key, nullptr, 0);
  std::lock_guard lock(db_.mutex());
  Statement q(db_,
              "SELECT accounts.name FROM sessions JOIN accounts ON accounts.id = "
              "sessions.account_id WHERE key_hash = ?1 AND sessions.created_at > ?2");
  // The age is checked here too, since expired rows stay until some login deletes them. With a
  // lifetime of 3600, a session made at 1000 is valid at 4599 and not at 4600.
  q.bindBlob(1, keyHash, sizeof keyHash).bind(2, now() - settings_.sessionLifetime.count());
  return q.row() ? q.text(0) : std::string();
}

}  // namespace kvserver
