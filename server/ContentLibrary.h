#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kvserver {

// The demo content the server ships, read from the content folder's manifest.json (written by
// the build's content generator): loop-mixer songs under loops/, demo songs under music/.
// Entries whose files are missing or whose paths are not plain relative paths are left out.
class ContentLibrary {
 public:
  struct Track {
    std::string name;
    std::string file;  // below loops/
    double volume = 0.0;
    double pan = 0.0;
    bool mute = false;
    bool solo = false;
  };
  struct LoopSong {
    std::string name;
    std::vector<Track> tracks;
  };
  struct Song {
    std::string file;  // below music/ (or the upload folder)
    std::string artist;
    std::string songName;
  };

  // Reads the manifest; returns false (with the reason) when it is missing or unreadable, and then
  // holds no songs. `notes` collects one line per skipped entry.
  bool load(const std::filesystem::path& contentDir, std::string* error,
            std::vector<std::string>* notes);

  std::filesystem::path loopDir() const { return dir_ / "loops"; }
  std::filesystem::path musicDir() const { return dir_ / "music"; }
  const std::vector<LoopSong>& loopSongs() const { return loopSongs_; }
  const std::vector<Song>& demoSongs() const { return demoSongs_; }

  // The loop-mixer catalog document, with `loopBaseUrl` as its baseURL.
  std::string catalogXml(const std::string& loopBaseUrl) const;
  // The demo list: every demo song, then `extra` (listed uploads), as "record" elements.
  std::string demoListXml(const std::vector<Song>& extra) const;

 private:
  std::filesystem::path dir_;
  std::vector<LoopSong> loopSongs_;
  std::vector<Song> demoSongs_;
};

}  // namespace kvserver
