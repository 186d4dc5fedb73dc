#pragma once
// Moving a damaged file out of the way so that a fresh one can take its place. The old
// file is kept beside the new one (name + ".damaged-<time>") for anyone who wants to look
// at it; nothing is deleted unless it cannot be renamed.

#include <string>

namespace platform {

class DamagedFile {
 public:
  // Renames path aside and logs it with the reason. Returns the new name ("" when the
  // file was missing or had to be deleted instead).
  static std::string moveAside(const std::string& path, const std::string& reason);
};

}  // namespace platform
