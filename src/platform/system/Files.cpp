/*
 * Finds the app's folders and does whole-file reads and writes with POSIX calls. cacheDir() and
 * dataDir() take the run's override or work out the XDG path, then create the folder through
 * ensured(). The text calls go through the byte versions, and writeFile() depends on a fixed
 * order: temporary file, fsync, close, rename, folder sync. The URL functions work byte by byte,
 * so a file name need not be valid UTF-8.
 */
#include "platform/system/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {
namespace {

constexpr const char* kAppFolder = "kelvor";

// The --cache-dir and --data-dir folders of this run; workers ask for them too.
struct FolderOverrides {
  std::mutex mutex;
  std::string cache;
  std::string data;
};
FolderOverrides& overrides() {
  return Runtime::current().get<FolderOverrides>();
}

// Tries $HOME if it is absolute, then the user's passwd entry, then /tmp, so the result is usable
// even in a bare environment.
std::string homeDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "/tmp";
}

// The XDG rule: the variable counts only when it holds an absolute path.
std::string xdgDir(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && v[0] == '/') return std::string(v) + "/" + kAppFolder;
  return homeDir() + "/" + fallback + "/" + kAppFolder;
}

std::string ensured(const std::string& path) {
  if (!Files::createFolder(path)) Log::warn("cannot create folder " + path);
  return path;
}

// write() may take fewer bytes than asked, so the loop moves on by what was taken: if 4 of 10 go
// out, p advances by 4 and 6 remain. A signal before anything was written (EINTR) is retried
// rather than reported.
bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Gives a name that can be opened as a folder: "a.txt" gives ".", "/a.txt" gives "/", and
// "/d/a.txt" gives "/d".
std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

}  // namespace

std::string Files::cacheDir() {
  std::string path;
  {
    // The lock covers just the copy, so other threads do not wait while ensured() touches the
    // disk.
    FolderOverrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    path = o.cache;
  }
  return ensured(path.empty() ? xdgDir("XDG_CACHE_HOME", ".cache") : path);
}

std::string Files::dataDir() {
  std::string path;
  {
    FolderOverrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    path = o.data;
  }
  return ensured(path.empty() ? xdgDir("XDG_DATA_HOME", ".local/share") : path);
}

void Files::setCacheDir(const std::string& path) {
  FolderOverrides& o = overrides();
  std::lock_guard<std::mutex> lock(o.mutex);
  o.cache = path;
}

void Files::setDataDir(const std::string& path) {
  FolderOverrides& o = overrides();
  std::lock_guard<std::mutex> lock(o.mutex);
  o.data = path;
}

// The search for slashes starts at index 1 so that a leading "/" is not taken for an empty part:
// "/a/b" makes "/a" in the loop and "/a/b" after it.
bool Files::createFolder(const std::string& path) {
  if (path.empty()) return false;
  if (isFolder(path)) return true;
  // Parents first, one level at a time.
  for (std::size_t pos = path.find('/', 1); pos != std::string::npos;
       pos = path.find('/', pos + 1)) {
    std::string part = path.substr(0, pos);
    // EEXIST is no failure, since the level may be there already or another process may have just
    // made it.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST is also what mkdir reports for a plain file of that name, so the result is checked
  // here.
  return isFolder(path);
}

bool Files::exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool Files::isFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::isFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::uint8_t>> Files::readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Checked on the open descriptor, not the path, so the file tested is the one that gets read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  // The size is just a hint to avoid regrowing; the loop reads until end of file, so a file that
  // grows meanwhile is still taken to its end.
  out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (r == 0) break;
    out.insert(out.end(), buf, buf + r);
  }
  ::close(fd);
  return out;
}

std::optional<std::string> Files::readText(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool Files::writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (path.empty() || path.back() == '/') return false;
  // Kept beside the target because rename() cannot cross file systems. The random suffix gives two
  // writers of the same path separate temporary files.
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);  // 0600
  if (fd < 0) return false;
  // Synced before the rename; otherwise a crash could leave the new name pointing at data that
  // never reached the disk.
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // close() stands first so that it runs even when the write failed; its own error counts as a
  // failed write.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Makes the rename itself last through a crash. The outcome is not reported, as the new content
  // is already in place.
  syncFolder(parentOf(path));
  return true;
}

bool Files::writeText(const std::string& path, const std::string& text) {
  return writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool Files::removeFile(const std::string& path) {
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

void Files::syncFolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<std::string> Files::childPath(const std::string& folder, const std::string& name) {
  // The explicit length 2 keeps the NUL in the search set; without it the string would end after
  // the slash.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return std::nullopt;
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string Files::fileUrl(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char cwd[4096];
    std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    abs = base + (base.back() == '/' ? "" : "/") + path;
  }
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  // The unsigned type keeps bytes above 127 positive, so c >> 4 stays within the digit table. A
  // space (0x20) becomes "%20", from hex[2] and hex[0].
  for (unsigned char c : abs) {
    if (unreserved(c) || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

bool Files::isFileUrl(const std::string& url) {
  return startsWithNoCase(url, "file:");
}

std::optional<std::string> Files::pathFromUrl(const std::string& url) {
  if (!isFileUrl(url)) return std::nullopt;
  std::string rest = url.substr(5);
  if (rest.rfind("//", 0) == 0) {
    rest = rest.substr(2);
    auto slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string host = rest.substr(0, slash);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) return std::nullopt;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  // Cut before decoding, so an encoded "%3F" or "%23" stays part of the file name.
  auto end = rest.find_first_of("?#");
  if (end != std::string::npos) rest.resize(end);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both digits must exist: in "/%4", i is 1 and the size 3, so the escape is refused.
    if (i + 2 >= rest.size()) return std::nullopt;
    int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    char c = static_cast<char>(hi * 16 + lo);
    // A NUL would end the path early when it is passed on as a C string.
    if (c == '\0') return std::nullopt;
    path += c;
    i += 2;
  }
  return path;
}

}  // namespace platform
