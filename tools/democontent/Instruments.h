/*
 * Each returned callable renders sound on a Synth that is owned elsewhere and must outlive it.
 */
#pragma once

#include <vector>

#include "Score.h"
#include "Synth.h"

namespace democontent {

// Binds a Synth's note and drum methods to the callables a Score plays.
class Instruments {
 public:
  using NoteMethod = std::vector<float> (Synth::*)(double, double, float);
  using HitMethod = std::vector<float> (Synth::*)(float);

  explicit Instruments(Synth& synth) : synth_(synth) {}

  Score::Voice voice(NoteMethod method) const {
    // Capturing the Synth's address instead of `this` lets the callable outlive this Instruments
    // object, which may be a temporary or a local.
    Synth* s = &synth_;
    return [s, method](double hz, double seconds, float vel) {
      return (s->*method)(hz, seconds, vel);
    };
  }
  Score::Hit hit(HitMethod method) const {
    Synth* s = &synth_;
    return [s, method](float vel) { return (s->*method)(vel); };
  }
  Score::Hit tom(double hz) const {
    Synth* s = &synth_;
    return [s, hz](float vel) { return s->tom(hz, vel); };
  }

 private:
  Synth& synth_;
};

}  // namespace democontent
