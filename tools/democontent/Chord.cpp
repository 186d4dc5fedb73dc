/*
 * Turns a chord symbol into semitone offsets above its root, then folds each tone into the octave
 * around a requested note.
 */
#include "Chord.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "Pitch.h"

namespace democontent {

namespace {

int nearest(int pitchClass, int centre) {
  // The doubled remainder keeps the distance in 0..11 even when centre is below pitchClass. For
  // centre 60, class 5 gives 53, which is 7 away and so moves up to 65; class 6 gives 54 and
  // stays, as a tie goes down.
  int n = centre - ((centre - pitchClass) % 12 + 12) % 12;  // at or below centre
  if (centre - n > 6) n += 12;
  return n;
}

}  // namespace

Chord Chord::parse(std::string_view symbol) {
  Chord c;
  size_t used = 0;
  c.root_ = Pitch::pitchClass(symbol, used);
  const std::string_view q = symbol.substr(used);
  // A plain major chord keeps the default third of 4 and fifth of 7.
  if (q == "" || q == "maj") {
  } else if (q == "m") {
    c.third_ = 3;
  } else if (q == "7") {
    c.seventh_ = 10;
  } else if (q == "9") {
    c.seventh_ = 10;
    c.ninth_ = 14;
  } else if (q == "m7") {
    c.third_ = 3;
    c.seventh_ = 10;
  } else if (q == "maj7") {
    c.seventh_ = 11;
  } else if (q == "sus4") {
    c.third_ = 5;
  } else if (q == "dim") {
    c.third_ = 3;
    c.fifth_ = 6;
  } else {
    throw std::invalid_argument("unknown chord quality in '" + std::string(symbol) + "'");
  }
  return c;
}

std::vector<int> Chord::intervals() const {
  std::vector<int> v{0, third_, fifth_};
  if (seventh_) v.push_back(seventh_);
  if (ninth_) v.push_back(ninth_);
  return v;
}

std::vector<int> Chord::voicing(int centre) const {
  std::vector<int> notes;
  // Folding drops the octave of a ninth (14 becomes 2), so the root need not be the lowest note.
  for (int i : intervals()) notes.push_back(nearest((root_ + i) % 12, centre));
  std::sort(notes.begin(), notes.end());
  notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
  return notes;
}

int Chord::rootNear(int centre) const {
  return nearest(root_, centre);
}

}  // namespace democontent
