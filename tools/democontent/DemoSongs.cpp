/*
 * Composes four short songs from note and chord text and renders each to a finished stereo mix.
 * Every song follows the same path: a fresh buffer per part, a Score that writes notes into it,
 * then add, which levels it and feeds the mix and the reverb send. finish comes last and turns
 * both into a DemoSong. Bar counts, chord lists and start beats are written by hand and must agree
 * within a song.
 */
#include "DemoSongs.h"

#include <string>
#include <vector>

#include "Instruments.h"
#include "Reverb.h"
#include "Score.h"
#include "Synth.h"

namespace democontent {

namespace {

constexpr const char* kArtist = "Kelvor Studio";

// Renders a song part by part: each part is levelled on its own, so the tune always sits on top.
class SongBuilder {
 public:
  // The length is the playing time plus two seconds: 19 bars of 4 beats at 92 bpm last 49.6 s,
  // giving 51.6 s. The buffers do not loop, so a bar count that is too small cuts off the end.
  SongBuilder(double bpm, int beatsPerBar, int bars)
      : bpm_(bpm),
        beatsPerBar_(beatsPerBar),
        frames_(static_cast<int64_t>(bars * beatsPerBar * 60.0 / bpm * AudioBuffer::kSampleRate) +
                2 * AudioBuffer::kSampleRate),  // room for the last notes to ring
        mix_(frames_, false),
        send_(frames_, false) {}

  AudioBuffer part() const { return AudioBuffer(frames_, false); }
  // The Score writes into the caller's buffer, so that buffer has to stay in place until the last
  // note is written. Songs that keep a Score in a variable end its block before moving the buffer
  // into add.
  Score score(AudioBuffer& part) const { return Score(part, bpm_, beatsPerBar_); }

  void add(AudioBuffer part, float level, float wet) {
    // The level sets the part's peak however many notes overlap, so gains used inside a part only
    // balance its notes against each other. The send is taken after levelling: level 0.25 with wet
    // 0.4 peaks at 0.1 there.
    part.normalize(level);
    mix_.mix(part, 1.0f);
    if (wet > 0.0f) send_.mix(part, wet);
  }

  DemoSong finish(std::string file, std::string songName, std::string key) {
    // All parts share one reverb pass. It is added before the final normalize so that the 0.89
    // peak includes the reverb.
    mix_.mix(Reverb(0.7f, 0.35f).process(send_), 1.0f);
    mix_.normalize(0.89f);
    // The mix is moved out, so a builder can finish only one song.
    return {std::move(file), kArtist, std::move(songName), bpm_, std::move(key), std::move(mix_)};
  }

 private:
  double bpm_;
  int beatsPerBar_;
  // Members are initialised in declaration order, so this must stay above the two buffers that are
  // sized from it.
  int64_t frames_;
  AudioBuffer mix_;
  AudioBuffer send_;
};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> out;
  for (const auto& l : lists) out.insert(out.end(), l.begin(), l.end());
  return out;
}

DemoSong morningSteps() {
  Synth synth(11);
  Instruments in(synth);
  SongBuilder b(92, 4, 19);
  const std::vector<std::string> tune{"C",  "G",  "Am", "F", "C",  "G", "F", "C",
                                      "Am", "Em", "F",  "C", "Dm", "G", "C", "C"};
  // Two bars of introduction, sixteen of tune and one closing bar make the 19 given to the
  // builder. The melody therefore starts at beat 8 and has 17 bars of its own.
  const std::vector<std::string> chords = concat({{"C", "G"}, tune, {"C"}});

  AudioBuffer melody = b.part();
  b.score(melody).melody(
      "E5/1 G5/1 C6/1.5 B5/0.5 | A5/1 G5/1 D5/2 | C5/1 E5/1 A5/1.5 G5/0.5 | F5/1 E5/1 C5/2 | "
      "E5/1 G5/1 C6/1.5 D6/0.5 | B5/1 G5/1 D5/1.5 E5/0.5 | F5/1 A5/1 G5/1 F5/1 | E5/3 r/1 | "
      "A5/1 C6/1 B5/1 A5/1 | G5/1.5 E5/0.5 B4/2 | A5/1 F5/1 C6/1 A5/1 | G5/3 r/1 | "
      "F5/1 A5/1 D6/1 C6/1 | B5/1 A5/1 G5/1 F5/1 | E5/1 D5/1 C5/1 G4/1 | C5/3 r/1 | C5/4 |",
      in.voice(&Synth::electricPiano), 8, 1.0f, 0.1f);
  b.add(std::move(melody), 1.0f, 0.25f);

  AudioBuffer arp = b.part();
  // Eight steps of half a beat fill one bar of four.
  b.score(arp).arpeggio(chords, {0, 1, 2, 3, 2, 1, 2, 1}, 0.5, in.voice(&Synth::pluck), 0, 57, 1.0f,
                        -0.35f);
  b.add(std::move(arp), 0.35f, 0.3f);

  AudioBuffer pad = b.part();
  b.score(pad).chords(chords, "X", in.voice(&Synth::pad), 0, 60, 1.0f, 0.3f, 0.98);
  b.add(std::move(pad), 0.25f, 0.4f);

  AudioBuffer bass = b.part();
  b.score(bass).bassLine(chords, "R/2 5/1.5 R/0.5", in.voice(&Synth::bass), 0, 38, 1.0f, 0.0f);
  b.add(std::move(bass), 0.5f, 0.0f);
  return b.finish("morning-steps.mp3", "Morning Steps", "C major");
}

DemoSong lanternWaltz() {
  Synth synth(22);
  Instruments in(synth);
  SongBuilder b(138, 3, 38);
  const std::vector<std::string> tune{"Dm", "Dm", "A7", "A7", "Dm", "Dm", "Gm", "A7",
                                      "Gm", "C",  "F",  "Bb", "Gm", "A7", "Dm", "Dm"};
  // 4 + 16 + 16 + 2 bars make 38. At three beats a bar the theme enters at beat 12.
  const std::vector<std::string> chords =
      concat({{"Dm", "Dm", "Gm", "A7"}, tune, tune, {"Dm", "Dm"}});
  const char* theme =
      "A4/1 D5/1 F5/1 | E5/2 D5/1 | C#5/1 E5/1 A5/1 | G5/2 E5/1 | "
      "F5/1 E5/1 D5/1 | A5/2 F5/1 | G5/1 Bb5/1 G5/1 | E5/3 | "
      "D5/1 G5/1 Bb5/1 | A5/1.5 G5/0.5 E5/1 | F5/1 A5/1 C6/1 | D6/2 Bb5/1 | "
      "Bb5/1 A5/1 G5/1 | E5/1 G5/1 C#5/1 | D5/3 | r/3 |";

  AudioBuffer melody = b.part();
  {
    Score s = b.score(melody);
    // The returned beat is where the theme ended: 12 + 16 bars * 3 = 60. The closing note then
    // falls at 60 + 48 = 108, the first of the last two bars.
    const double second = s.melody(theme, in.voice(&Synth::flute), 12, 1.0f, 0.05f);
    s.melody(theme, in.voice(&Synth::flute), second, 1.0f, 0.05f);
    s.melody("D5/3 |", in.voice(&Synth::flute), second + 48, 1.0f, 0.05f);
  }
  b.add(std::move(melody), 1.0f, 0.3f);

  AudioBuffer echo = b.part();  // the second time round a plucked string doubles the tune
  // Beat 60 is the start of the second theme, written out here; it has to change along with the
  // introduction or the theme's length.
  b.score(echo).melody(theme, in.voice(&Synth::pluck), 60, 1.0f, -0.3f, -12);
  b.add(std::move(echo), 0.45f, 0.3f);

  AudioBuffer waltz = b.part();
  // The chords leave out the first beat, which the bass below fills.
  b.score(waltz).chords(chords, ".xx", in.voice(&Synth::electricPiano), 0, 60, 1.0f, 0.2f, 0.6);
  b.add(std::move(waltz), 0.4f, 0.25f);

  AudioBuffer bass = b.part();
  b.score(bass).bassLine(chords, "R/2 r/1", in.voice(&Synth::bass), 0, 40, 1.0f, 0.0f);
  b.add(std::move(bass), 0.5f, 0.0f);
  return b.finish("lantern-waltz.mp3", "Lantern Waltz", "D minor");
}

DemoSong harbourBlues() {
  Synth synth(33);
  Instruments in(synth);
  SongBuilder b(84, 4, 25);
  const std::vector<std::string> twelve{"G7", "G7", "G7", "G7", "C7", "C7",
                                        "G7", "G7", "D7", "C7", "G7", "D7"};
  // Twice through the twelve bars plus a final G9 gives 25 bars.
  const std::vector<std::string> chords = concat({twelve, twelve, {"G9"}});

  AudioBuffer melody = b.part();
  // A t marks triplet lengths: 2t and 1t together fill one beat, as two thirds and one third. That
  // long-short pair gives the tune its swing.
  b.score(melody).melody(
      "r/1 D5/2t F5/1t G5/1 Bb5/1 | G5/2 F5/2t D5/1t F5/1 | G5/1 Bb5/2t G5/1t D5/2 | r/4 | "
      "r/1 E5/2t G5/1t Bb5/1 A5/1 | G5/2 E5/2t C5/1t Bb4/1 | G4/1 B4/2t D5/1t G5/2 | r/4 | "
      "A5/1.5 F#5/0.5 D5/1 C5/1 | G5/1 E5/2t C5/1t Bb4/2 | B4/2t D5/1t G5/2t B5/1t D6/2 | "
      "C6/1 A5/1 F#5/1 D5/1 | "
      "G5/2t Bb5/1t C6/2t Db6/1t D6/2 | Bb5/1 G5/1 F5/2t D5/1t F5/1 | G5/3 r/1 | "
      "D5/2t F5/1t G5/2t Bb5/1t G5/2 | C6/2 Bb5/2t G5/1t E5/1 | G5/1 Bb5/1 C6/2 | "
      "B5/2t A5/1t G5/2t F5/1t D5/2 | r/2 G4/2t Bb4/1t D5/1 | F#5/1 A5/1 D6/1.5 C6/0.5 | "
      "Bb5/1 G5/1 E5/1 C5/1 | D5/1 B4/1 G4/2 | r/4 | G5/4 |",
      in.voice(&Synth::lead), 0, 1.0f, 0.1f);
  b.add(std::move(melody), 1.0f, 0.3f);

  AudioBuffer organ = b.part();
  // Twelve steps a bar put three on each beat, matching the triplets of the tune. The hits at
  // steps 3 and 9, counted from 0, are beats two and four.
  b.score(organ).chords(chords, "...x.....x..", in.voice(&Synth::organ), 0, 60, 1.0f, -0.3f, 0.6);
  b.add(std::move(organ), 0.4f, 0.3f);

  AudioBuffer bass = b.part();
  b.score(bass).bassLine(chords, "R/1 3/1 5/1 6/1", in.voice(&Synth::bass), 0, 40, 1.0f, 0.0f);
  b.add(std::move(bass), 0.55f, 0.0f);

  AudioBuffer drums = b.part();
  {
    Score s = b.score(drums);
    s.drums("X.....X.....", 1, in.hit(&Synth::kick), 0, 24, 0.9f, 0.0f);
    s.drums("...x.....x..", 1, in.hit(&Synth::snare), 0, 24, 0.55f, 0.0f);
    s.drums("x.ox.ox.ox.o", 1, in.hit(&Synth::closedHat), 0, 24, 0.35f, 0.25f);
    // The patterns above cover bars 0 to 23; bar 24 gets a single stroke under the last chord.
    s.drums("X...........", 1, in.hit(&Synth::kick), 24, 1, 0.9f, 0.0f);
    s.drums("x...........", 1, in.hit(&Synth::openHat), 24, 1, 0.5f, 0.25f);
  }
  b.add(std::move(drums), 0.45f, 0.05f);
  return b.finish("harbour-blues.mp3", "Harbour Blues", "G (blues)");
}

DemoSong quickFoxReel() {
  Synth synth(44);
  Instruments in(synth);
  SongBuilder b(168, 4, 35);
  // An entry with two chords shares one bar between them, so "E A" still counts once and each part
  // stays eight bars long.
  const std::vector<std::string> partA{"A", "A", "D", "E", "A", "A", "D", "E A"};
  const std::vector<std::string> partB{"D", "D", "A", "A", "Bm", "E", "A E", "A"};
  const std::vector<std::string> chords = concat({{"A", "E"}, partA, partA, partB, partB, {"A"}});
  // A length holds for the notes after it until another is given, across bar lines too: eight
  // notes at 0.5 fill a bar. Each tune states its first length itself, so the two can follow one
  // another in either order.
  const char* tuneA =
      "E5/0.5 A5 A5 B5 C#6 B5 A5 F#5 | E5 A5 A5 B5 C#6 E6 C#6 A5 | "
      "F#5 D5 D5 E5 F#5 A5 F#5 D5 | E5 B4 E5 F#5 G#5 F#5 E5 D5 | "
      "C#5 E5 A5 B5 C#6 B5 A5 F#5 | E5 A5 C#6 A5 E6 C#6 A5 C#6 | "
      "D6 C#6 B5 A5 F#5 A5 D5 F#5 | E5 G#5 B5 G#5 A5/2 |";
  const char* tuneB =
      "A5/0.5 D6 D6 E6 F#6 E6 D6 B5 | A5 F#5 D5 F#5 A5 B5 A5 F#5 | "
      "E5 A5 A5 B5 C#6 B5 A5 C#6 | E6 C#6 A5 C#6 E6 F#6 E6 C#6 | "
      "D6 B5 F#5 B5 D6 C#6 B5 A5 | G#5 E5 B4 E5 G#5 A5 B5 G#5 | "
      "A5 C#6 E6 C#6 D6 B5 G#5 B5 | A5/1 E5/0.5 C#5/0.5 A4/2 |";

  AudioBuffer melody = b.part();
  {
    Score s = b.score(melody);
    double beat = 8;
    // Each tune is 8 bars or 32 beats, so the starts are 8, 40, 72 and 104. The final note lands
    // on 136, the start of bar 34, together with the last A chord.
    for (const char* part : {tuneA, tuneA, tuneB, tuneB}) {
      beat = s.melody(part, in.voice(&Synth::fiddle), beat, 1.0f, 0.1f, 0, 0.85);
    }
    s.melody("A5/4 |", in.voice(&Synth::fiddle), beat, 1.0f, 0.1f);
  }
  b.add(std::move(melody), 1.0f, 0.25f);

  AudioBuffer guitar = b.part();
  b.score(guitar).chords(chords, ".x.x", in.voice(&Synth::pluck), 0, 60, 1.0f, -0.3f, 0.5, 0.012);
  b.add(std::move(guitar), 0.45f, 0.2f);

  AudioBuffer bass = b.part();
  b.score(bass).bassLine(chords, "R/1 r/1 5/1 r/1", in.voice(&Synth::bass), 0, 40, 1.0f, 0.0f);
  b.add(std::move(bass), 0.5f, 0.0f);

  AudioBuffer drum = b.part();
  {
    Score s = b.score(drum);
    s.drums("X..oX.o.", 1, in.tom(95.0), 0, 34, 1.0f, 0.0f);
    s.drums("xoxoxoxo", 1, in.hit(&Synth::shaker), 0, 34, 0.5f, 0.3f);
    s.drums("X.......", 1, in.tom(95.0), 34, 1, 1.0f, 0.0f);
  }
  b.add(std::move(drum), 0.35f, 0.05f);
  return b.finish("quick-fox-reel.mp3", "Quick Fox Reel", "A major");
}

}  // namespace

// Hands out the functions themselves, so a song is rendered only when its entry is called. One
// stereo buffer of 50 s takes about 18 MB, and a song holds several while it is being built.
std::vector<std::function<DemoSong()>> DemoSongs::recipes() {
  return {morningSteps, lanternWaltz, harbourBlues, quickFoxReel};
}

}  // namespace democontent
