#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "server/ServerOptions.h"

namespace kvserver {

class Database;

// Accounts with Argon2id password hashes, login by name or e-mail address, failed-attempt limits
// per account and per client address, and random session keys (only their hashes are stored).
class AccountStore {
 public:
  enum class Created { Ok, NameTaken, EmailTaken, Failed };
  struct Login {
    enum class Status { Ok, Wrong, Locked, Failed } status = Status::Failed;
    std::string name;  // the account's own spelling of its name
    std::string key;   // session key, hexadecimal
  };

  // `onWork` (may be empty) is called before each Argon2id run.
  AccountStore(Database& db, LoginLimits limits, std::function<void(PasswordWork)> onWork = {});

  // Creates the tables; cheap (no password hashing happens before the first request needs it).
  bool init(std::string* error);
  // The caller has checked the values against AccountRules.
  Created create(std::string_view name, std::string_view email, std::string_view password);
  // `identifier` is a name, or an e-mail address when it holds '@'.
  Login login(std::string_view identifier, std::string_view password, std::string_view address);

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

  Database& db_;
  LoginLimits limits_;
  std::function<void(PasswordWork)> onWork_;
  // Verified against when no account matches, so both cost the same; read or made on first use.
  std::string dummyHash_;
  // Argon2id needs 64 MiB a run: one at a time keeps memory bounded and makes the check, the
  // verification and the recording of a failure one step, so parallel guesses cannot slip past
  // the limit.
  std::mutex hashing_;
};

}  // namespace kvserver
