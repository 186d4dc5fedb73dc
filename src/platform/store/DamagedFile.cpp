/*
 * Renames a file to a timestamped name beside it, or deletes it when the rename fails.
 */
#include "platform/store/DamagedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/core/Log.h"

namespace platform {

std::string DamagedFile::moveAside(const std::string& path, const std::string& reason) {
  struct stat st {};
  // lstat() looks at the path itself, so a dangling link is not taken for missing.
  if (::lstat(path.c_str(), &st) != 0) return "";
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".damaged-" + stamp;
  std::string aside = base;
  // rename() would replace a file moved aside in the same second, so the second one gets "-2", the
  // next "-3".
  for (int n = 2; ::lstat(aside.c_str(), &st) == 0 && n < 1000; ++n)
    aside = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), aside.c_str()) == 0) {
    Log::warn("store: " + reason + "; moved " + path + " aside to " + aside);
    return aside;
  }
  if (::unlink(path.c_str()) == 0)
    Log::warn("store: " + reason + "; removed " + path);
  else
    Log::warn("store: " + reason + "; cannot move " + path + " aside: " + std::strerror(errno));
  return "";
}

}  // namespace platform
