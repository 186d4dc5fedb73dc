#pragma once

#include <string_view>
#include <vector>

namespace democontent {

// A chord symbol such as "Am", "G7", "F#m7", "Bbmaj7", "Dsus4", "C9" or "Bdim".
class Chord {
 public:
  // Throws std::invalid_argument for a symbol it cannot read.
  static Chord parse(std::string_view symbol);

  int root() const { return root_; }  // pitch class, C = 0
  int third() const { return third_; }
  int fifth() const { return fifth_; }
  int seventh() const { return seventh_; }  // 0 when the chord has none
  // Semitone offsets above the root of every chord tone (root first).
  std::vector<int> intervals() const;
  // MIDI notes of the chord tones, each placed in the octave nearest `centre`, lowest first.
  std::vector<int> voicing(int centre) const;
  // The MIDI note of the root nearest `centre`.
  int rootNear(int centre) const;

 private:
  int root_ = 0;
  int third_ = 4;
  int fifth_ = 7;
  int seventh_ = 0;
  int ninth_ = 0;
};

}  // namespace democontent
