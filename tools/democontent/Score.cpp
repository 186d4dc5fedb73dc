/*
 * Turns short text notations for notes, chords and drum steps into sound in a caller's buffer.
 * Each playing method works out a position in beats, asks a voice or hit callable for the samples,
 * and gives both to place(), which converts beats to frames. tokens() reads note text for melody()
 * and bassLine(), velocityOf() reads step patterns for chords() and drums(), and chordAt() picks
 * the chord sounding at a given beat. Malformed text throws std::invalid_argument, and whatever
 * was placed before that stays in the buffer.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "Chord.h"
#include "Pitch.h"

namespace democontent {

namespace {

// Reads "0.75" as beats and a trailing "t" as thirds, so "2t" is 2/3 of a beat.
double parseBeats(const std::string& text) {
  try {
    size_t used = 0;
    if (!text.empty() && text.back() == 't') {
      const double thirds = std::stod(text.substr(0, text.size() - 1), &used);
      // std::stod stops at the first character it cannot use, so comparing the count rejects
      // leftovers such as "1xt".
      if (used != text.size() - 1) throw std::invalid_argument(text);
      return thirds / 3.0;
    }
    const double beats = std::stod(text, &used);
    if (used != text.size() || beats <= 0.0) throw std::invalid_argument(text);
    return beats;
  } catch (const std::exception&) {
    throw std::invalid_argument("bad note length '" + text + "'");
  }
}

int degreeSemitones(std::string_view degree, const Chord& chord) {
  int octave = 0;
  // Each leading "-" lowers the note by an octave: "-5" on a chord with a fifth of 7 semitones
  // gives 7 - 12 = -5.
  while (!degree.empty() && degree.front() == '-') {
    octave -= 12;
    degree.remove_prefix(1);
  }
  int s = 0;
  // "3", "5" and "7" follow the chord, while the other degrees are fixed distances from the root.
  // "7" becomes the octave when chord.seventh() is 0.
  if (degree == "R")
    s = 0;
  else if (degree == "b3")
    s = 3;
  else if (degree == "3")
    s = chord.third();
  else if (degree == "4")
    s = 5;
  else if (degree == "5")
    s = chord.fifth();
  else if (degree == "6")
    s = 9;
  else if (degree == "b7")
    s = 10;
  else if (degree == "7")
    s = chord.seventh() ? chord.seventh() : 12;
  else if (degree == "8")
    s = 12;
  else
    throw std::invalid_argument("bad bass degree '" + std::string(degree) + "'");
  return s + octave;
}

// A bar's chord entry may hold several symbols ("E A"), which share the bar equally.
Chord chordAt(const std::string& entry, double beatInBar, int beatsPerBar) {
  std::istringstream in(entry);
  std::vector<std::string> parts;
  std::string word;
  while (in >> word) parts.push_back(word);
  if (parts.empty()) throw std::invalid_argument("empty chord entry");
  const double share = static_cast<double>(beatsPerBar) / static_cast<double>(parts.size());
  // With "E A" in a 4-beat bar each share is 2 beats, so beat 1.75 picks E and beat 2 picks A. The
  // small addition keeps a beat that rounding left just under a boundary from picking the earlier
  // chord, and the minimum keeps the index in range.
  const size_t i = std::min(parts.size() - 1, static_cast<size_t>(beatInBar / share + 1e-9));
  return Chord::parse(parts[i]);
}

}  // namespace

Score::Score(AudioBuffer& out, double bpm, int beatsPerBar)
    : out_(out), beatSeconds_(60.0 / bpm), beatsPerBar_(beatsPerBar) {}

int64_t Score::frameAt(double beat) const {
  // Rounds the full position from the buffer's start, so frame rounding does not build up from
  // note to note.
  return static_cast<int64_t>(std::llround(beat * beatSeconds_ * AudioBuffer::kSampleRate));
}

// `lastBeats` goes in as the default length and comes out as the last one read. "E5/0.5 G5 |"
// gives E5 and G5 at 0.5 each and a bar mark of 0, which leaves the default alone. Names are not
// checked here.
std::vector<Score::Token> Score::tokens(std::string_view text, double& lastBeats) const {
  std::vector<Token> out;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) {
    if (word == "|") {
      out.push_back({"|", 0.0});
      continue;
    }
    const size_t slash = word.find('/');
    if (slash != std::string::npos) lastBeats = parseBeats(word.substr(slash + 1));
    out.push_back({word.substr(0, slash), lastBeats});
  }
  return out;
}

void Score::place(double beat, std::vector<float> samples, float gain, float pan) {
  out_.addMono(frameAt(beat), samples, gain, pan);
}

// Zero means no hit, and callers skip it. Spaces and bar marks throw, so step patterns cannot
// contain separators.
float Score::velocityOf(char step) {
  switch (step) {
    case 'X':
      return 1.0f;
    case 'x':
      return 0.75f;
    case 'o':
      return 0.45f;
    case '.':
      return 0.0f;
    default:
      throw std::invalid_argument(std::string("bad step '") + step + "'");
  }
}

double Score::melody(std::string_view notes, const Voice& voice, double startBeat, float gain,
                     float pan, int transpose, double legato) {
  double lastBeats = 1.0;
  double beat = startBeat;
  for (const Token& t : tokens(notes, lastBeats)) {
    if (t.name == "|") {
      const double intoBar = std::fmod(beat - startBeat, beatsPerBar_);
      // Sums of thirds can end slightly below or above a whole bar, so a remainder near 0 or near
      // a full bar passes. Notes after the last mark are not checked.
      if (std::fabs(intoBar) > 1e-6 && std::fabs(intoBar - beatsPerBar_) > 1e-6) {
        std::ostringstream msg;
        msg << "bar ending at beat " << beat << " is " << intoBar << " beats long";
        throw std::invalid_argument(msg.str());
      }
      continue;
    }
    if (t.name != "r") {
      const double hz = Pitch::hz(Pitch::midi(t.name) + transpose);
      place(beat, voice(hz, seconds(t.beats) * legato, 0.85f), gain, pan);
    }
    beat += t.beats;
  }
  return beat;
}

void Score::chords(const std::vector<std::string>& perBar, std::string_view rhythm,
                   const Voice& voice, int startBar, int centre, float gain, float pan, double gate,
                   double strum) {
  const double stepBeats = static_cast<double>(beatsPerBar_) / static_cast<double>(rhythm.size());
  for (size_t bar = 0; bar < perBar.size(); ++bar) {
    for (size_t s = 0; s < rhythm.size(); ++s) {
      const float vel = velocityOf(rhythm[s]);
      if (vel == 0.0f) continue;
      // Looked up for every hit, so an entry with two symbols changes chord within the bar.
      const std::vector<int> notes =
          chordAt(perBar[bar], s * stepBeats, beatsPerBar_).voicing(centre);
      // The chord is held up to the next step that is not a dot, or to the bar's end, and never
      // into the next bar.
      size_t next = s + 1;
      while (next < rhythm.size() && rhythm[next] == '.') ++next;
      const double beat = (startBar + static_cast<double>(bar)) * beatsPerBar_ + s * stepBeats;
      const double held = seconds((next - s) * stepBeats) * gate;
      for (size_t k = 0; k < notes.size(); ++k) {
        // `strum` is in seconds per note and is converted to beats: at 100 bpm, 0.03 puts the
        // third note 0.06 / 0.6 = 0.1 beat late.
        const double offset = strum * static_cast<double>(k) / beatSeconds_;
        place(beat + offset, voice(Pitch::hz(notes[k]), held, vel), gain, pan);
      }
    }
  }
}

void Score::arpeggio(const std::vector<std::string>& perBar, const std::vector<int>& order,
                     double stepBeats, const Voice& voice, int startBar, int centre, float gain,
                     float pan, double gate) {
  // Rounded because a quotient such as 4 / (1/3) may not come out as exactly 12.
  const int steps = static_cast<int>(std::lround(beatsPerBar_ / stepBeats));
  for (size_t bar = 0; bar < perBar.size(); ++bar) {
    for (int s = 0; s < steps; ++s) {
      const std::vector<int> notes =
          chordAt(perBar[bar], s * stepBeats, beatsPerBar_).voicing(centre);
      const int count = static_cast<int>(notes.size());
      const int idx = order[static_cast<size_t>(s) % order.size()];
      // Indices past the voicing continue an octave higher: 4 with three notes is note 1 plus 12.
      // Indices must not be negative, and `order` must not be empty.
      const int note = notes[static_cast<size_t>(idx % count)] + 12 * (idx / count);
      const double beat = (startBar + static_cast<double>(bar)) * beatsPerBar_ + s * stepBeats;
      // Even steps are played louder than odd ones.
      place(beat, voice(Pitch::hz(note), seconds(stepBeats) * gate, s % 2 ? 0.7f : 0.9f), gain,
            pan);
    }
  }
}

void Score::bassLine(const std::vector<std::string>& perBar, std::string_view barPattern,
                     const Voice& voice, int startBar, int centre, float gain, float pan,
                     double legato) {
  double lastBeats = 1.0;
  // Parsed once and replayed over each bar's chord. Bar marks are skipped without a length check.
  const std::vector<Token> pattern = tokens(barPattern, lastBeats);
  for (size_t bar = 0; bar < perBar.size(); ++bar) {
    const double barStart = (startBar + static_cast<double>(bar)) * beatsPerBar_;
    // Every bar starts from its own position, whatever the pattern's lengths add up to.
    double beat = barStart;
    for (const Token& t : pattern) {
      if (t.name == "|") continue;
      if (t.name != "r") {
        const Chord chord = chordAt(perBar[bar], beat - barStart, beatsPerBar_);
        const int root = chord.rootNear(centre);
        const double hz = Pitch::hz(root + degreeSemitones(t.name, chord));
        place(beat, voice(hz, seconds(t.beats) * legato, 0.85f), gain, pan);
      }
      beat += t.beats;
    }
  }
}

void Score::drums(std::string_view pattern, int bars, const Hit& hit, int startBar, int repeat,
                  float gain, float pan, double swing) {
  // The pattern covers `bars` bars in equal steps: 64 characters over four 4-beat bars are 0.25
  // beat each, 12 over one bar a third.
  const double stepBeats = static_cast<double>(bars * beatsPerBar_) / pattern.size();
  for (int r = 0; r < repeat; ++r) {
    for (size_t s = 0; s < pattern.size(); ++s) {
      const float vel = velocityOf(pattern[s]);
      if (vel == 0.0f) continue;
      double beat = (startBar + static_cast<double>(r * bars)) * beatsPerBar_ + s * stepBeats;
      // Delays every second step by a share of the step: swing 0.2 on a 0.25-beat step is 0.05
      // beat.
      if (s % 2 == 1) beat += swing * stepBeats;
      place(beat, hit(vel), gain, pan);
    }
  }
}

}  // namespace democontent
