#pragma once

#include <functional>
#include <vector>

#include "LoopSong.h"

namespace democontent {

// The loop-mixer songs we ship. Each recipe renders one song; they are independent, so the
// generator runs them side by side.
class LoopSongs {
 public:
  static std::vector<std::function<LoopSong()>> recipes();
};

}  // namespace democontent
