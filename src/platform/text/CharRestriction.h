#pragma once
// Which characters the user may type into an input field, in the usual pattern form:
// "0-9" digits only, "A-Za-z " letters and space, "^<>" anything but < and >, "a-z^q"
// lower-case letters except q. A backslash makes the next ^, - or \ literal. The empty
// pattern allows everything.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CharRestriction {
 public:
  CharRestriction() = default;
  explicit CharRestriction(std::string_view pattern);

  const std::string& pattern() const { return pattern_; }
  bool allows(char32_t c) const;
  // s without the characters that are not allowed.
  std::u32string filter(std::u32string_view s) const;

 private:
  struct Item {
    char32_t lo, hi;
    bool include;
  };
  std::string pattern_;
  std::vector<Item> items_;
  bool startAllowed_ = true;
};

}  // namespace platform
