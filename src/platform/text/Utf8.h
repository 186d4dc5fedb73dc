#pragma once
// UTF-8 ⇄ code points for the text fields. Malformed input never fails: each bad byte
// becomes U+FFFD, so text from files and servers always shows something.

#include <string>
#include <string_view>

namespace platform::utf8 {

std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
void append(std::string& out, char32_t c);

}  // namespace platform::utf8
