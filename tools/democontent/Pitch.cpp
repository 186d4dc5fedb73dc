#include "Pitch.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace democontent {

namespace {

constexpr int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G

// Semitones of the letter plus its accidentals, not folded into one octave.
int letterSemitones(std::string_view text, size_t& used) {
  if (text.empty() || text[0] < 'A' || text[0] > 'G') {
    throw std::invalid_argument("not a note name: '" + std::string(text) + "'");
  }
  int n = kLetter[text[0] - 'A'];
  used = 1;
  while (used < text.size() && (text[used] == '#' || text[used] == 'b')) {
    n += text[used] == '#' ? 1 : -1;
    ++used;
  }
  return n;
}

}  // namespace

int Pitch::pitchClass(std::string_view text, size_t& used) {
  const int n = letterSemitones(text, used);
  return (n % 12 + 12) % 12;
}

int Pitch::midi(std::string_view name) {
  size_t used = 0;
  const int n = letterSemitones(name, used);
  const std::string_view octave = name.substr(used);
  if (octave.size() != 1 || octave[0] < '0' || octave[0] > '8') {
    throw std::invalid_argument("bad octave in note '" + std::string(name) + "'");
  }
  // Alterations belong to the written octave: B#3 is C4, Cb4 is B3.
  return 12 * (octave[0] - '0' + 1) + n;
}

double Pitch::hz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

}  // namespace democontent
