#include "platform/store/StoreKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/store/DamagedFile.h"
#include "platform/system/Files.h"

namespace platform {

StoreKey::~StoreKey() {
  sodium_memzero(bytes_.data(), bytes_.size());
}

StoreKey StoreKey::random() {
  StoreKey k;
  randombytes_buf(k.bytes_.data(), k.bytes_.size());
  return k;
}

std::optional<StoreKey> StoreKey::read(const std::string& path, ReadError* error) {
  *error = ReadError::none;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // A link where the key should be counts as damage; a missing file is just missing; a
    // file we may not read is the user's to fix, and kept as it is.
    if (errno == ENOENT) {
      *error = ReadError::missing;
    } else if (errno == ELOOP) {
      *error = ReadError::damaged;
    } else {
      Log::warn("store: cannot read " + path + ": " + std::strerror(errno));
      *error = ReadError::refused;
    }
    return std::nullopt;
  }
  struct stat st {};
  StoreKey k;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kSize);
  std::size_t got = 0;
  while (ok && got < kSize) {
    ssize_t r = ::read(fd, k.bytes_.data() + got, kSize - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0)
      ok = false;
    else
      got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  if (!ok) {
    *error = ReadError::damaged;
    return std::nullopt;
  }
  return k;
}

bool StoreKey::create(const std::string& path, bool* won) {
  *won = false;
  StoreKey k = random();
  // A name of its own: a start beside this one must neither find nor delete it.
  unsigned char tag[8];
  randombytes_buf(tag, sizeof tag);
  std::string tmp = path + ".new-" + std::to_string(::getpid()) + "-";
  for (unsigned char c : tag) {
    tmp += "0123456789abcdef"[c >> 4];
    tmp += "0123456789abcdef"[c & 15];
  }
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < kSize) {
    ssize_t w = ::write(fd, k.bytes_.data() + done, kSize - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(w);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  // link() never replaces: if another start won the race, its key stays and is read below.
  if (ok) {
    if (::link(tmp.c_str(), path.c_str()) == 0)
      *won = true;
    else if (errno != EEXIST)
      ok = false;
  }
  ::unlink(tmp.c_str());
  auto slash = path.find_last_of('/');
  if (ok) Files::syncFolder(slash == std::string::npos ? "." : path.substr(0, slash));
  return ok;
}

std::optional<StoreKey> StoreKey::open(const std::string& path, bool* fresh) {
  *fresh = false;
  ReadError error = ReadError::none;
  if (auto k = read(path, &error)) return k;
  if (error == ReadError::refused) return std::nullopt;
  if (error == ReadError::damaged) DamagedFile::moveAside(path, "key file is not a key");
  bool won = false;
  if (!create(path, &won)) {
    Log::warn("store: cannot create key file " + path);
    return std::nullopt;
  }
  auto k = read(path, &error);
  if (k) *fresh = won;
  return k;
}

}  // namespace platform
