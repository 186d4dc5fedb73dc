#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kvserver {

// Reads "a=1&b=2" texts: URL query strings and form bodies. Percent escapes are decoded once,
// including the "%uXXXX" form (UTF-16 code units, surrogate pairs joined) that the app's upload
// uses. A '+' means a space only in form bodies; in the app's query strings it is a plus sign.
// Values are cleaned to valid UTF-8 without control characters (tab and line breaks stay), unless
// `clean` is false (for fields that refuse such characters rather than lose them).
class QueryText {
 public:
  static std::map<std::string, std::string> parse(std::string_view text, bool plusIsSpace,
                                                  bool clean = true);
  // The query part of a request target ("/x?a=1" gives "a=1").
  static std::string_view queryOf(std::string_view target);
  static std::string decode(std::string_view text, bool plusIsSpace, bool clean = true);
  static std::string cleanText(std::string_view bytes);
};

}  // namespace kvserver
