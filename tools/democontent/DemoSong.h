#pragma once

#include <string>

#include "AudioBuffer.h"

namespace democontent {

// A Transcriber demo song: one mixed recording kept in the server's music folder.
struct DemoSong {
  std::string file;
  std::string artist;
  std::string songName;
  double bpm;
  std::string key;
  AudioBuffer audio;
};

}  // namespace democontent
