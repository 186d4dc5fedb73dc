// The server's reading of query strings and form bodies, from any request.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/QueryText.h"

namespace {

// Valid UTF-8 with no control character other than tab and line breaks.
bool clean(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) return false;
    if (n == 1 && ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool plus : {true, false}) {
    for (const auto& [name, value] : kvserver::QueryText::parse(text, plus)) {
      (void)name;
      if (!clean(value)) __builtin_trap();
    }
    (void)kvserver::QueryText::parse(text, plus, false);
    if (!clean(kvserver::QueryText::decode(text, plus))) __builtin_trap();
  }
  (void)kvserver::QueryText::queryOf(text);
  if (!clean(kvserver::QueryText::cleanText(text))) __builtin_trap();
  return 0;
}
