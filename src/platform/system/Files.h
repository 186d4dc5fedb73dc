#pragma once
// The app's folders and whole-file access.
//
// Cache and data folders follow the XDG base directories ($XDG_CACHE_HOME/kelvor,
// $XDG_DATA_HOME/kelvor, falling back to ~/.cache and ~/.local/share); the program's
// --cache-dir and --data-dir options replace them for the run (the current runtime)
// through the setters. Folders we create are private to the user (0700), files we write
// are 0600.
//
// Writes are atomic: the bytes go to a temporary file in the same folder, which is synced
// and then renamed over the target, so a reader sees the old file or the new one, never a
// half-written one. Nothing here throws; failures come back as false / nullopt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Files {
 public:
  // The folders, created when first asked for (a failure is logged; the path is still
  // returned and later writes into it fail quietly).
  static std::string cacheDir();
  static std::string dataDir();
  // "" goes back to the XDG location.
  static void setCacheDir(const std::string& path);
  static void setDataDir(const std::string& path);

  // Creates the folder and any missing parents. True when it exists afterwards.
  static bool createFolder(const std::string& path);
  static bool exists(const std::string& path);
  static bool isFile(const std::string& path);
  static bool isFolder(const std::string& path);

  // A regular file read whole; nullopt when it is missing or unreadable.
  static std::optional<std::vector<std::uint8_t>> readFile(const std::string& path);
  static std::optional<std::string> readText(const std::string& path);
  // Atomic replace (see above). The folder must exist.
  static bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
  static bool writeText(const std::string& path, const std::string& text);
  static bool removeFile(const std::string& path);
  // Flushes a folder's entries (after a rename or a new file) to the disk.
  static void syncFolder(const std::string& path);

  // folder + "/" + name for a plain file name; nullopt when the name is empty, "." or
  // "..", or holds a slash or a NUL, so a name from outside can never leave the folder.
  static std::optional<std::string> childPath(const std::string& folder, const std::string& name);

  // "file:///abs/path" with every byte outside the unreserved set and "/" percent-encoded
  // (UTF-8 bytes of non-ASCII names included). A relative path is taken from the working
  // folder.
  static std::string fileUrl(const std::string& path);
  // The local path of a file URL ("file:///p", "file://localhost/p", "file:/p"); nullopt
  // for other schemes, other hosts, bad escapes or an encoded NUL. Query and fragment are
  // dropped.
  static std::optional<std::string> pathFromUrl(const std::string& url);
  static bool isFileUrl(const std::string& url);
};

}  // namespace platform
