/*
 * Checks a path in two stages: wellFormed judges the text alone, then resolve asks the file system
 * where the path really leads.
 */
#include "server/SafePath.h"

#include <system_error>

namespace kvserver {

bool SafePath::wellFormed(std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return false;
  for (char c : relative) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
  }
  size_t begin = 0;
  // The `<=` gives "a/" one more round with an empty last segment, which refuses it; with `<` it
  // would pass.
  while (begin <= relative.size()) {
    size_t end = relative.find('/', begin);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view segment = relative.substr(begin, end - begin);
    // Empty segments ("a//b") and hidden names (".x", which also covers "." and "..") are refused.
    if (segment.empty() || segment.front() == '.') return false;
    begin = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> SafePath::resolve(const std::filesystem::path& root,
                                                       std::string_view relative) {
  if (!wellFormed(relative)) return std::nullopt;
  std::error_code ec;
  // The root is made canonical as well, since it may itself be reached through a link and is
  // compared with a link-free path below.
  const std::filesystem::path base = std::filesystem::canonical(root, ec);
  if (ec) return std::nullopt;
  // canonical fails for a path that does not exist, so a missing file ends up as nothing here.
  const std::filesystem::path real = std::filesystem::canonical(base / std::string(relative), ec);
  if (ec || !std::filesystem::is_regular_file(real, ec)) return std::nullopt;
  // A symbolic link inside the folder may still point out of it.
  auto b = base.begin();
  auto r = real.begin();
  for (; b != base.end(); ++b, ++r) {
    // Compares whole components, not characters, so a folder "loops2" does not count as inside
    // "loops".
    if (r == real.end() || *r != *b) return std::nullopt;
  }
  return real;
}

}  // namespace kvserver
