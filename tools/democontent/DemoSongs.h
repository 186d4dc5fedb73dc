#pragma once

#include <functional>
#include <vector>

#include "DemoSong.h"

namespace democontent {

// The Transcriber's demo songs: tunes with accompaniment in different tempos and keys, with
// clearly separated notes so that playing them slowed down is worth it.
class DemoSongs {
 public:
  static std::vector<std::function<DemoSong()>> recipes();
};

}  // namespace democontent
