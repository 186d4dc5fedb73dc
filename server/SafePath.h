#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kvserver {

// Turns a relative path from a request (already percent-decoded once) into a regular file inside
// a folder, or nothing. Refused: empty, absolute, "." or ".." segments, hidden names, backslashes,
// control characters, and anything whose real location (after symbolic links) is outside the
// folder.
class SafePath {
 public:
  static std::optional<std::filesystem::path> resolve(const std::filesystem::path& root,
                                                      std::string_view relative);
  // True when `relative` is well formed by the rules above (the file need not exist).
  static bool wellFormed(std::string_view relative);
};

}  // namespace kvserver
