#pragma once

#include "AudioBuffer.h"

namespace democontent {

// A small room: parallel damped combs into series all-passes, slightly different per side. On a
// looping buffer the tail of the last pass is folded back onto the start, so the loop stays
// seamless.
class Reverb {
 public:
  Reverb(float roomSize, float damping);

  // Returns the wet signal only, the same length as the input.
  AudioBuffer process(const AudioBuffer& in) const;

 private:
  float feedback_;
  float damping_;
};

}  // namespace democontent
