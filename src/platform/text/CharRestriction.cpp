/*
 * Turns an input pattern into ordered character ranges, which allows() walks so that the last
 * range holding a character decides and filter() uses to drop the rest.
 */
#include "platform/text/CharRestriction.h"

#include "platform/text/Utf8.h"

namespace platform {

CharRestriction::CharRestriction(std::string_view pattern) : pattern_(pattern) {
  std::u32string p = utf8::decode(pattern);
  if (p.empty()) return;
  startAllowed_ = p[0] == U'^';
  bool include = true;
  for (std::size_t i = 0; i < p.size(); ++i) {
    char32_t c = p[i];
    if (c == U'^') {
      include = !include;
      continue;
    }
    if (c == U'\\' && i + 1 < p.size()) c = p[++i];
    char32_t hi = c;
    if (i + 2 < p.size() && p[i + 1] == U'-') {
      hi = p[i + 2];
      i += 2;
      if (hi == U'\\' && i + 1 < p.size()) hi = p[++i];
      // A reversed range such as 9-0 is stored as 0-9.
      if (hi < c) std::swap(c, hi);
    }
    items_.push_back({c, hi, include});
  }
}

bool CharRestriction::allows(char32_t c) const {
  if (pattern_.empty()) return true;
  // With "a-z^q", q first matches a-z (true) and then the excluded q (false), so it is refused.
  bool ok = startAllowed_;
  for (auto& it : items_)
    if (c >= it.lo && c <= it.hi) ok = it.include;
  return ok;
}

std::u32string CharRestriction::filter(std::u32string_view s) const {
  std::u32string out;
  for (char32_t c : s)
    if (allows(c)) out.push_back(c);
  return out;
}

}  // namespace platform
