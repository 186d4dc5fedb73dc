/*
 * Checks a proposed name, e-mail address and password, and returns the sentences to show for what
 * is wrong. The name and address checks give at most one sentence, while the password check
 * collects one for each rule broken. That check also takes the name and address, and works even
 * when these failed their own checks.
 */
#include "server/AccountRules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kvserver {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The parameter is unsigned because std::tolower is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx). The two
// bytes C3 A9 count as one: C3 & C0 is C0, but A9 & C0 is 80.
size_t codePoints(std::string_view s) {
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<std::string> AccountRules::nameProblems(std::string_view name) {
  const bool allowed = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
  if (name.size() < 3 || name.size() > 32 || !allowed) {
    return {
        "The name must be 3 to 32 characters long and may hold only letters, digits, '.', '_' "
        "and '-'."};
  }
  return {};
}

std::vector<std::string> AccountRules::emailProblems(std::string_view email) {
  const size_t at = email.find('@');
  const bool shaped = at != std::string_view::npos && at > 0 &&
                      email.find('@', at + 1) == std::string_view::npos &&
                      email.find('.', at + 2) != std::string_view::npos && email.back() != '.';
  const bool clean = std::none_of(email.begin(), email.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == '"';
  });
  if (email.size() > 254 || !shaped || !clean) return {"Please enter a valid e-mail address."};
  return {};
}

std::vector<std::string> AccountRules::passwordProblems(std::string_view password,
                                                        std::string_view name,
                                                        std::string_view email) {
  static constexpr std::array<std::string_view, 14> kCommon = {
      "password",  "password1", "password123", "12345678", "123456789", "1234567890", "qwertyui",
      "qwerty123", "iloveyou",  "11111111",    "abc12345", "letmein1",  "passw0rd",   "kelvor123"};
  std::vector<std::string> problems;
  // The minimum counts code points, so accented letters are not counted twice; the maximum below
  // counts bytes, which bounds the hashing input.
  if (codePoints(password) < kMinPasswordLength) {
    problems.push_back("The password must be at least 8 characters long.");
  }
  if (password.size() > kMaxPasswordBytes) problems.push_back("The password is too long.");
  // Each any_of adds 0 or 1: "abcdefgh" scores 1 and is refused, "abcdefg1" scores 2.
  int kinds = 0;
  kinds += std::any_of(password.begin(), password.end(),
                       [](char c) { return std::islower(static_cast<unsigned char>(c)); });
  kinds += std::any_of(password.begin(), password.end(),
                       [](char c) { return std::isupper(static_cast<unsigned char>(c)); });
  kinds += std::any_of(password.begin(), password.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  kinds += std::any_of(password.begin(), password.end(),
                       [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  if (kinds < 2) {
    problems.push_back(
        "The password must mix at least two kinds of characters: lower-case letters, upper-case "
        "letters, digits or other signs.");
  }
  const std::string pw = lower(password);
  if (name.size() >= 3 && pw.find(lower(name)) != std::string::npos) {
    problems.push_back("The password must not contain your name.");
  }
  // Without an '@' the whole text is taken. Mailboxes under three characters are skipped, as they
  // would rule out too many passwords, and an empty one would be found in every password.
  const std::string mailbox = lower(email.substr(0, email.find('@')));
  if (mailbox.size() >= 3 && pw.find(mailbox) != std::string::npos) {
    problems.push_back("The password must not contain your e-mail address.");
  }
  // Compares the whole password in lower case: "Password1" is refused, "password12" is not.
  if (std::find(kCommon.begin(), kCommon.end(), pw) != kCommon.end()) {
    problems.push_back("This password is too common; please choose another one.");
  }
  return problems;
}

}  // namespace kvserver
