#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/ContentLibrary.h"

namespace kvserver {

class Database;

// Uploaded songs: files in one folder under names we generate (never the client's), and a table
// with the artist, song name and the name the client suggested.
class UploadStore {
 public:
  UploadStore(Database& db, std::filesystem::path dir);

  // Creates the folder and table.
  bool init(std::string* error);
  // Removes incoming files a crash left behind; only before the first request is served.
  void removeLeftovers();
  const std::filesystem::path& dir() const { return dir_; }
  // A fresh path for a body being received (a hidden name, never served).
  std::filesystem::path incomingPath() const;
  // Moves a complete incoming file to a new generated name and records it. Returns that name, or
  // nothing (and the incoming file is removed) on failure.
  std::optional<std::string> commit(const std::filesystem::path& incoming,
                                    const std::string& clientName, const std::string& artist,
                                    const std::string& songName, uint64_t size);
  // Oldest first, as demo-list records.
  std::vector<ContentLibrary::Song> list();
  // The file of a stored name; nothing when the name is not one of ours.
  std::optional<std::filesystem::path> fileOf(const std::string& storedName);

 private:
  Database& db_;
  std::filesystem::path dir_;
};

}  // namespace kvserver
