/*
 * Renders four-bar loops from note text into sets of finished tracks. Each song function owns a
 * Synth and a LoopBuilder, plays its parts through a Score into an empty buffer and hands that
 * buffer to add(), which mixes in room sound, sets the level and keeps it. finish() has to come
 * last, because it scales the tracks together and gives the song away. recipes() returns the
 * functions themselves, so nothing is rendered until a caller runs one.
 */
#include "LoopSongs.h"

#include <algorithm>
#include <string>

#include "Instruments.h"
#include "Reverb.h"
#include "Score.h"
#include "Synth.h"

namespace democontent {

namespace {

// Builds one song's tracks: every track is a looping buffer of the song's exact length.
class LoopBuilder {
 public:
  // Multiplying before dividing leaves a single place where a fraction can be lost. Four bars of 4
  // beats at 100 bpm are 16 beats, or 9.6 seconds of frames. The tempo is cut to an integer here,
  // so it must be at least 1.
  LoopBuilder(std::string name, std::string folder, double bpm, int beatsPerBar, int bars)
      : song_{std::move(name), std::move(folder), bpm, beatsPerBar, bars, 0, {}} {
    // The tempos are chosen so that a beat is a whole number of frames.
    song_.frames = static_cast<int64_t>(bars) * beatsPerBar * AudioBuffer::kSampleRate * 60 /
                   static_cast<int64_t>(bpm);
  }

  AudioBuffer buffer() const { return AudioBuffer(song_.frames, true); }
  double bpm() const { return song_.bpm; }
  int beatsPerBar() const { return song_.beatsPerBar; }

  // `level` is the track's loudness relative to the others; `wet` its share of room sound.
  void add(const std::string& name, AudioBuffer audio, float level, float wet, float volume,
           float pan) {
    // Reverb returns only the wet signal, so it is added to the dry one. This comes before
    // normalize() so that the level applies to the sum.
    if (wet > 0.0f) audio.mix(Reverb(0.6f, 0.4f).process(audio), wet);
    audio.normalize(level);
    std::string file = name;
    // std::tolower is undefined for negative values, hence the unsigned char. "Drums" in
    // "sunset-groove" gives "sunset-groove/drums.mp3", so track names within a song must differ by
    // more than case.
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Volume and pan are stored as strip settings and not applied to the samples.
    song_.tracks.push_back(
        {name, song_.folder + "/" + file + ".mp3", volume, pan, std::move(audio)});
  }

  // Scales all tracks together so that the mix at the catalog's volumes stays clear of clipping.
  LoopSong finish() {
    AudioBuffer mix = buffer();
    float loudest = 0.0f;
    for (const LoopTrack& t : song_.tracks) {
      mix.mix(t.audio, t.volume);
      loudest = std::max(loudest, t.audio.peak());
    }
    // The smaller factor meets both limits: a mix peak of 1.8 with a loudest track of 1.0 gives
    // min(0.5, 0.95) = 0.5. Sharing one factor keeps the balance set by add(). At least one track
    // must be audible, as both peaks are divisors.
    const float factor = std::min(0.9f / mix.peak(), 0.95f / loudest);
    for (LoopTrack& t : song_.tracks) t.audio.scale(factor);
    // This empties the member, so the builder must not be used afterwards.
    return std::move(song_);
  }

 private:
  LoopSong song_;
};

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

LoopSong sunsetGroove() {
  // Declared before the Instruments that refers to it, so it is still alive whenever a voice
  // plays.
  Synth synth(101);
  Instruments in(synth);
  LoopBuilder b("Sunset Groove", "sunset-groove", 100, 4, 4);
  const std::vector<std::string> chords{"Am", "F", "C", "G"};

  AudioBuffer drums = b.buffer();
  {
    Score s(drums, b.bpm(), 4);
    s.drums("X.....x.X.....x.", 1, in.hit(&Synth::kick), 0, 4, 1.0f, 0.0f);
    s.drums("....X.......X...", 1, in.hit(&Synth::snare), 0, 4, 0.8f, 0.0f);
    // 64 steps over four bars are a quarter beat each. The last bar leaves out step 62, where the
    // open hat below plays instead.
    s.drums(repeat("x.o.x.o.x.o.x.o.", 3) + "x.o.x.o.x.o.x...", 4, in.hit(&Synth::closedHat), 0, 1,
            0.35f, 0.15f);
    s.drums(repeat(".", 62) + "x.", 4, in.hit(&Synth::openHat), 0, 1, 0.3f, 0.15f);
  }
  b.add("Drums", std::move(drums), 1.0f, 0.0f, 0.9f, 0.0f);

  AudioBuffer shaker = b.buffer();
  Score(shaker, b.bpm(), 4).drums("oxoXoxoXoxoXoxox", 1, in.hit(&Synth::shaker), 0, 4, 1.0f, 0.0f);
  b.add("Shaker", std::move(shaker), 0.35f, 0.0f, 0.6f, 0.35f);

  AudioBuffer bass = b.buffer();
  // The lengths add up to 0.75 + 0.75 + 0.5 + 0.5 + 0.5 + 1 = 4 beats, one bar per chord.
  Score(bass, b.bpm(), 4)
      .bassLine(chords, "R/0.75 R/0.75 8/0.5 r/0.5 5/0.5 R/1", in.voice(&Synth::bass), 0, 40, 1.0f,
                0.0f);
  b.add("Bass", std::move(bass), 0.8f, 0.0f, 0.85f, 0.0f);

  AudioBuffer keys = b.buffer();
  // The hits span 1.5, 1 and 1.5 beats up to the next hit or the bar's end, and the gate shortens
  // each to 0.9 of that.
  Score(keys, b.bpm(), 4)
      .chords(chords, "X.....x...x.....", in.voice(&Synth::electricPiano), 0, 62, 1.0f, 0.0f, 0.9);
  b.add("Keys", std::move(keys), 0.55f, 0.3f, 0.7f, -0.25f);

  AudioBuffer lead = b.buffer();
  Score(lead, b.bpm(), 4)
      .melody(
          "E5/1.5 C5/0.5 D5/1 E5/1 | A5/1.5 G5/0.5 F5/1 C5/1 | "
          "E5/1.5 G5/0.5 C6/1 B5/0.5 G5/0.5 | D5/1 B4/1 G5/1.5 r/0.5 |",
          in.voice(&Synth::lead), 0, 1.0f, 0.0f);
  b.add("Lead", std::move(lead), 0.6f, 0.35f, 0.75f, 0.2f);
  return b.finish();
}

LoopSong neonSteps() {
  Synth synth(202);
  Instruments in(synth);
  LoopBuilder b("Neon Steps", "neon-steps", 120, 4, 4);
  const std::vector<std::string> chords{"Em", "C", "G", "D"};

  AudioBuffer kick = b.buffer();
  Score(kick, b.bpm(), 4).drums("X...X...X...X...", 1, in.hit(&Synth::kick), 0, 4, 1.0f, 0.0f);
  b.add("Kick", std::move(kick), 1.0f, 0.0f, 0.9f, 0.0f);

  AudioBuffer beat = b.buffer();
  {
    Score s(beat, b.bpm(), 4);
    s.drums("....X.......X...", 1, in.hit(&Synth::clap), 0, 4, 0.9f, 0.0f);
    s.drums("..x...x...x...x.", 1, in.hit(&Synth::openHat), 0, 4, 0.35f, 0.2f);
    s.drums("o.o.o.o.o.o.o.oo", 1, in.hit(&Synth::closedHat), 0, 4, 0.3f, -0.2f);
  }
  b.add("Beat", std::move(beat), 0.8f, 0.1f, 0.8f, 0.0f);

  AudioBuffer bass = b.buffer();
  // The rests fall on the beats, where the kick plays, and the notes halfway between.
  Score(bass, b.bpm(), 4)
      .bassLine(chords, "r/0.5 R/0.5 r/0.5 R/0.5 r/0.5 8/0.5 r/0.5 5/0.5", in.voice(&Synth::bass),
                0, 40, 1.0f, 0.0f, 0.8);
  b.add("Bass", std::move(bass), 0.8f, 0.0f, 0.85f, 0.0f);

  AudioBuffer pad = b.buffer();
  // A one-step rhythm makes the step a whole bar, so each chord is held for 4 * 0.97 = 3.88 beats.
  Score(pad, b.bpm(), 4).chords(chords, "X", in.voice(&Synth::pad), 0, 64, 1.0f, 0.0f, 0.97);
  b.add("Pad", std::move(pad), 0.45f, 0.4f, 0.6f, -0.3f);

  AudioBuffer arp = b.buffer();
  // Steps of 0.25 make 16 a bar, so the eight indices run twice. With a three-note voicing, 3 and
  // 4 mean the first and second note an octave up.
  Score(arp, b.bpm(), 4)
      .arpeggio(chords, {0, 1, 2, 3, 4, 3, 2, 1}, 0.25, in.voice(&Synth::pluck), 0, 67, 1.0f, 0.0f);
  b.add("Arp", std::move(arp), 0.45f, 0.3f, 0.65f, 0.35f);

  AudioBuffer lead = b.buffer();
  // A note without a length takes the previous one, so the first E5 and G5 also last 0.5.
  Score(lead, b.bpm(), 4)
      .melody(
          "B4/0.5 E5 G5 B5/1 A5/0.5 G5/1 | E5/1 G5/0.5 E5/0.5 C5/2 | "
          "D5/0.5 G5 B5 D6/1 C6/0.5 B5/1 | A5/1.5 F#5/0.5 D5/1 r/1 |",
          in.voice(&Synth::lead), 0, 1.0f, 0.0f);
  b.add("Lead", std::move(lead), 0.55f, 0.35f, 0.7f, 0.1f);
  return b.finish();
}

LoopSong dustyRoad() {
  Synth synth(303);
  Instruments in(synth);
  LoopBuilder b("Dusty Road", "dusty-road", 90, 4, 4);
  const std::vector<std::string> chords{"E7", "E7", "A7", "E7"};

  AudioBuffer drums = b.buffer();
  {
    // Twelve steps a bar: the shuffle's triplet grid.
    Score s(drums, b.bpm(), 4);
    s.drums("X.....X....o", 1, in.hit(&Synth::kick), 0, 4, 1.0f, 0.0f);
    s.drums("...X.....X..", 1, in.hit(&Synth::snare), 0, 4, 0.8f, 0.0f);
    s.drums("x.ox.ox.ox.o", 1, in.hit(&Synth::closedHat), 0, 4, 0.4f, 0.2f);
  }
  b.add("Drums", std::move(drums), 1.0f, 0.05f, 0.9f, 0.0f);

  AudioBuffer bass = b.buffer();
  // 2t and 1t are two thirds and one third of a beat, so each pair fills a beat. Bar four ends on
  // B1 instead of G#2, which one repeated bassLine() pattern could not express.
  Score(bass, b.bpm(), 4)
      .melody(
          "E2/2t G#2/1t B2/2t C#3/1t D3/2t C#3/1t B2/2t G#2/1t | "
          "E2/2t G#2/1t B2/2t C#3/1t D3/2t C#3/1t B2/2t G#2/1t | "
          "A2/2t C#3/1t E3/2t F#3/1t G3/2t F#3/1t E3/2t C#3/1t | "
          "E2/2t G#2/1t B2/2t C#3/1t D3/2t C#3/1t B2/2t B1/1t |",
          in.voice(&Synth::bass), 0, 1.0f, 0.0f, 0, 0.85);
  b.add("Bass", std::move(bass), 0.8f, 0.0f, 0.85f, 0.0f);

  AudioBuffer organ = b.buffer();
  // The hits fall on the last third of each beat. The first three are held for 0.55 beat, the
  // fourth for about 0.18, because the bar's end cuts its span to one step.
  Score(organ, b.bpm(), 4)
      .chords(chords, "..x..x..x..x", in.voice(&Synth::organ), 0, 62, 1.0f, 0.0f, 0.55);
  b.add("Organ", std::move(organ), 0.5f, 0.25f, 0.65f, -0.3f);

  AudioBuffer guitar = b.buffer();
  Score(guitar, b.bpm(), 4)
      .melody(
          "E4/2t G4/1t A4/2t Bb4/1t B4/1 r/1 | D5/2t B4/1t G4/2t E4/1t r/2 | "
          "A4/2t C5/1t D5/2t Eb5/1t E5/1 r/1 | G4/2t E4/1t D4/2t E4/1t E4/2 |",
          in.voice(&Synth::pluck), 0, 1.0f, 0.0f);
  b.add("Guitar", std::move(guitar), 0.6f, 0.3f, 0.75f, 0.25f);
  return b.finish();
}

}  // namespace

std::vector<std::function<LoopSong()>> LoopSongs::recipes() {
  return {sunsetGroove, neonSteps, dustyRoad};
}

}  // namespace democontent
