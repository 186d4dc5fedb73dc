#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/HashingQueue.h"
#include "server/ServerOptions.h"

namespace kvserver {

class Database;

// Accounts with Argon2id password hashes, login by name or e-mail address, failed-attempt limits
// per account and per client address, and random session keys that expire (only their hashes are
// stored). Hashing takes no lock: the limits are checked, and the attempt counted as pending,
// before a turn at the hashing queue is waited for, so refused logins cost nothing.
class AccountStore {
 public:
  enum class Created { Ok, NameTaken, EmailTaken, Busy, Failed };
  struct Login {
    enum class Status { Ok, Wrong, Locked, Busy, Failed } status = Status::Failed;
    std::string name;  // the account's own spelling of its name
    std::string key;   // session key, hexadecimal
  };

  struct Settings {
    LoginLimits limits;
    std::chrono::seconds sessionLifetime{30 * 24 * 3600};
    size_t hashingRuns = 2;
    size_t hashingWaits = 8;
    std::function<void(PasswordWork)> onWork;  // called before each Argon2id run; may be empty
    std::function<int64_t()> now;              // wall clock in seconds; empty: the system's
  };

  AccountStore(Database& db, Settings settings);

  // Creates the tables; cheap (no password hashing happens before the first request needs it).
  bool init(std::string* error);
  // The caller has checked the values against AccountRules.
  Created create(std::string_view name, std::string_view email, std::string_view password);
  // `identifier` is a name, or an e-mail address when it holds '@'.
  Login login(std::string_view identifier, std::string_view password, std::string_view address);
  // The name of the account a session key belongs to; empty when the key is unknown or expired.
  std::string sessionOwner(std::string_view key);

 private:
  struct Account {
    int64_t id = 0;
    std::string name;
    std::string hash;
  };
  bool find(std::string_view identifier, Account& out);
  int failures(const std::string& subject, int64_t since);
  void recordFailure(const std::string& subject, int64_t now);
  void clearFailures(const std::string& subject);
  std::string newSession(int64_t accountId, int64_t now);
  bool hash(std::string_view password, std::string& out);
  bool verify(const std::string& hash, std::string_view password);
  bool checkUnknown(std::string_view password);
  std::string storedDummyHash();
  int64_t now() const;

  Database& db_;
  Settings settings_;
  HashingQueue hashing_;
  // Verified against when no account matches, so both cost the same; read or made on first use.
  std::mutex dummyMutex_;
  std::string dummyHash_;
  // Attempts being checked now, per lock-out subject: they count as failures until they end, so
  // parallel guesses cannot slip past the limit while their hashes run.
  std::mutex attemptsMutex_;
  std::map<std::string, int> pending_;
};

}  // namespace kvserver
