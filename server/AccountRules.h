#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvserver {

// What registration accepts. Each check returns the problems as sentences for the form page; an
// empty list means the value is fine.
class AccountRules {
 public:
  static constexpr size_t kMinPasswordLength = 8;
  static constexpr size_t kMaxPasswordBytes = 1024;

  // 3 to 32 characters: ASCII letters, digits, '.', '_' and '-' (never '@', so a login text with
  // '@' is always an e-mail address).
  static std::vector<std::string> nameProblems(std::string_view name);
  static std::vector<std::string> emailProblems(std::string_view email);
  static std::vector<std::string> passwordProblems(std::string_view password, std::string_view name,
                                                   std::string_view email);
};

}  // namespace kvserver
