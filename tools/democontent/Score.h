#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "AudioBuffer.h"

namespace democontent {

// Writes music into a buffer by beats and bars. Texts are our own small notation:
// - melody: "E5/1 D5/0.5 r/0.5 | C5/2 ..." a note name or "r" (rest), optionally "/" and a length
// in
//   beats (a decimal, or "2t" for two thirds of a beat); without a length the previous one repeats;
//   "|" checks that the bar is complete (a typo in a tune fails the build instead of going
//   unheard).
// - rhythm and drum steps: one character per step, 'X' accent, 'x' normal, 'o' soft, '.' nothing.
// - bass lines: degrees above the bar chord's root ("R", "b3", "3", "4", "5", "6", "b7", "7", "8",
//   "-" in front for an octave lower, "r" a rest) with lengths as in melodies.
class Score {
 public:
  using Voice = std::function<std::vector<float>(double hz, double seconds, float velocity)>;
  using Hit = std::function<std::vector<float>(float velocity)>;

  Score(AudioBuffer& out, double bpm, int beatsPerBar);

  int beatsPerBar() const { return beatsPerBar_; }
  int64_t frameAt(double beat) const;
  double seconds(double beats) const { return beats * beatSeconds_; }

  // Returns the beat after the last note. Throws std::invalid_argument on a malformed text.
  double melody(std::string_view notes, const Voice& voice, double startBeat, float gain, float pan,
                int transpose = 0, double legato = 0.92);
  // Chord lists hold one entry per bar; an entry of several symbols ("E A") splits its bar evenly.
  // The bar's chord is struck on every hit of the one-bar `rhythm`; a hit holds until the next.
  // `strum` spreads the chord's notes by that many seconds, lowest first.
  void chords(const std::vector<std::string>& perBar, std::string_view rhythm, const Voice& voice,
              int startBar, int centre, float gain, float pan, double gate = 0.9,
              double strum = 0.0);
  // One note per step of `stepBeats`; `order` lists chord-tone indices (past the last tone the
  // tones repeat an octave higher).
  void arpeggio(const std::vector<std::string>& perBar, const std::vector<int>& order,
                double stepBeats, const Voice& voice, int startBar, int centre, float gain,
                float pan, double gate = 0.8);
  // The same one-bar pattern of degrees over every bar's chord.
  void bassLine(const std::vector<std::string>& perBar, std::string_view barPattern,
                const Voice& voice, int startBar, int centre, float gain, float pan,
                double legato = 0.9);
  // `pattern` covers `bars` bars with evenly spaced steps and is played `repeat` times; `swing`
  // delays every second step by that fraction of a step.
  void drums(std::string_view pattern, int bars, const Hit& hit, int startBar, int repeat,
             float gain, float pan, double swing = 0.0);

 private:
  struct Token {
    std::string name;
    double beats;
  };
  std::vector<Token> tokens(std::string_view text, double& lastBeats) const;
  static float velocityOf(char step);
  void place(double beat, std::vector<float> samples, float gain, float pan);

  AudioBuffer& out_;
  double beatSeconds_;
  int beatsPerBar_;
};

}  // namespace democontent
