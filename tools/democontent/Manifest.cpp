/*
 * Collects the descriptions of songs, without their audio, and writes them out as one JSON
 * document. The add methods copy what they need, so a song can be released once it has been added.
 * write() changes nothing in the object and lists songs in the order they were added.
 */
#include "Manifest.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace democontent {

void Manifest::addLoopSong(const LoopSong& song) {
  Loop loop{song.name, song.bpm, song.beatsPerBar, song.bars, song.frames, {}};
  // Two decimals are all a strip's start settings need (and read better than float noise).
  auto tidy = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
  for (const LoopTrack& t : song.tracks) {
    // Widening to double first matters: 0.35f is about 0.34999999, which becomes 35 after rounding
    // and then 0.35 as a double.
    loop.tracks.push_back({t.name, t.file, tidy(t.volume), tidy(t.pan)});
  }
  loops_.push_back(std::move(loop));
}

void Manifest::addDemoSong(const DemoSong& song) {
  // The cast avoids an integer division, which would drop the fraction of a second.
  demos_.push_back({song.file, song.artist, song.songName, song.key, song.bpm,
                    static_cast<double>(song.audio.frames()) / AudioBuffer::kSampleRate});
}

void Manifest::write(const std::filesystem::path& path) const {
  nlohmann::json doc;
  doc["version"] = 1;
  // Created explicitly so that an empty list is written as [] and not as null.
  doc["loopSongs"] = nlohmann::json::array();
  for (const Loop& l : loops_) {
    nlohmann::json tracks = nlohmann::json::array();
    for (const Track& t : l.tracks) {
      // A brace list made up of string-led pairs becomes a JSON object. Its keys are written in
      // alphabetical order, whatever the order here.
      tracks.push_back({{"name", t.name},
                        {"file", t.file},
                        {"volume", t.volume},
                        {"pan", t.pan},
                        {"mute", false},
                        {"solo", false}});
    }
    doc["loopSongs"].push_back({{"name", l.name},
                                {"bpm", l.bpm},
                                {"beatsPerBar", l.beatsPerBar},
                                {"bars", l.bars},
                                {"frames", l.frames},
                                {"tracks", tracks}});
  }
  doc["demoSongs"] = nlohmann::json::array();
  for (const Demo& d : demos_) {
    doc["demoSongs"].push_back({{"file", d.file},
                                {"artist", d.artist},
                                {"songName", d.songName},
                                {"key", d.key},
                                {"bpm", d.bpm},
                                {"seconds", d.seconds}});
  }
  std::filesystem::path tmp = path;
  // += appends to the file name without a separator, so the temporary file sits in the same folder
  // and the rename stays within one file system.
  tmp += ".part";
  {
    // The inner scope closes the stream, and so flushes it, before the rename.
    std::ofstream out(tmp, std::ios::trunc);
    out << doc.dump(2) << '\n';
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace democontent
