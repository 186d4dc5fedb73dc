#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AudioBuffer.h"

namespace democontent {

// One loop track of a loop-mixer song: its strip's name and start settings and its audio.
struct LoopTrack {
  std::string name;
  std::string file;  // below the loop folder, e.g. "sunset-groove/bass.mp3"
  float volume;
  float pan;
  AudioBuffer audio;
};

// A loop-mixer song: tracks of the same whole number of bars that repeat together.
struct LoopSong {
  std::string name;
  std::string folder;
  double bpm;
  int beatsPerBar;
  int bars;
  int64_t frames;
  std::vector<LoopTrack> tracks;
};

}  // namespace democontent
