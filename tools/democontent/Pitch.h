#pragma once

#include <cstddef>
#include <string_view>

namespace democontent {

// Note names in scientific pitch notation: "C4" is MIDI 60, "A4" 440 Hz; "#" and "b" alter.
class Pitch {
 public:
  // The pitch class of the letter and accidental at the start of `text`; `used` gets the count of
  // characters read. Throws std::invalid_argument when `text` does not start with a note letter.
  static int pitchClass(std::string_view text, size_t& used);
  // A full note name such as "F#3"; throws std::invalid_argument when it is not one.
  static int midi(std::string_view name);
  static double hz(double midi);
};

}  // namespace democontent
