#pragma once

#include <filesystem>
#include <vector>

#include "DemoSong.h"
#include "LoopSong.h"

namespace democontent {

// The content folder's index, read by the companion server: which loop-mixer songs and demo songs
// exist, their files and the strips' start settings. Written last, so a folder with a manifest is
// always complete.
class Manifest {
 public:
  void addLoopSong(const LoopSong& song);
  void addDemoSong(const DemoSong& song);
  // Throws std::runtime_error when the file cannot be written.
  void write(const std::filesystem::path& path) const;

 private:
  struct Track {
    std::string name, file;
    double volume, pan;
  };
  struct Loop {
    std::string name;
    double bpm;
    int beatsPerBar, bars;
    int64_t frames;
    std::vector<Track> tracks;
  };
  struct Demo {
    std::string file, artist, songName, key;
    double bpm, seconds;
  };
  std::vector<Loop> loops_;
  std::vector<Demo> demos_;
};

}  // namespace democontent
