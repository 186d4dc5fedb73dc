#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvserver {

// The server's few HTML pages: home, the Brivvle page, the registration form and its answers, and
// error pages. Every text from outside is escaped.
class HtmlPages {
 public:
  static std::string escape(std::string_view text);
  static std::string home();
  static std::string brivvle();
  // The form, with `errors` listed above it and the name and e-mail address filled in again.
  static std::string registerForm(const std::vector<std::string>& errors, std::string_view name,
                                  std::string_view email);
  static std::string registered(std::string_view name);
  static std::string error(int status, std::string_view message);

 private:
  static std::string page(std::string_view title, std::string_view body);
};

}  // namespace kvserver
