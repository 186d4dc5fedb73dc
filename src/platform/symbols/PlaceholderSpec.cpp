/*
 * Reads a placeholder's text attributes as strings, numbers, flags or colours, parsing on each
 * call and storing nothing. An absent attribute gives the caller's fallback, and so does a
 * malformed number or colour.
 */
#include "platform/symbols/PlaceholderSpec.h"

#include <algorithm>
#include <cctype>

#include "platform/symbols/SvgTransform.h"

namespace platform {

std::string PlaceholderSpec::attr(const std::string& name, const std::string& fallback) const {
  auto it = attributes.find(name);
  return it == attributes.end() ? fallback : it->second;
}

double PlaceholderSpec::number(const std::string& name, double fallback) const {
  auto it = attributes.find(name);
  if (it == attributes.end()) return fallback;
  double v = 0;
  std::string t = it->second;
  // Surrounding blanks are allowed; anything else makes it not a number.
  t.erase(0, t.find_first_not_of(" \t\n\r"));
  // For a value of blanks only, the erase above has emptied the string; npos + 1 wraps to 0 here
  // and it stays empty.
  t.erase(t.find_last_not_of(" \t\n\r") + 1);
  return SvgTransform::parseNumbers(t, &v, 1) ? v : fallback;
}

// The fallback covers absence only: with a fallback of true, "maybe" still gives false. Blanks are
// not trimmed.
bool PlaceholderSpec::flag(const std::string& name, bool fallback) const {
  auto it = attributes.find(name);
  if (it == attributes.end()) return fallback;
  std::string v = it->second;
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
  return v == "true" || v == "yes" || v == "1";
}

std::uint32_t PlaceholderSpec::color(const std::string& name, std::uint32_t fallback) const {
  auto it = attributes.find(name);
  if (it == attributes.end()) return fallback;
  std::string v = it->second;
  v.erase(0, v.find_first_not_of(" \t\n\r"));
  v.erase(v.find_last_not_of(" \t\n\r") + 1);
  if (!v.empty() && v[0] == '#') v.erase(0, 1);
  // Checking length and digits first keeps stoul from throwing or stopping early: "#cc0000" gives
  // 0xcc0000, while "#fff" has three digits and gives the fallback.
  if (v.size() != 6 ||
      !std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return fallback;
  return static_cast<std::uint32_t>(std::stoul(v, nullptr, 16));
}

}  // namespace platform
