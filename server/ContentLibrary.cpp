/*
 * Loads the song lists from a JSON manifest and writes them out again as two XML documents. load
 * must run first: it sets the folder that loopDir and musicDir build on, and fills the vectors
 * that the const XML methods read. Manifest values of a missing or wrong type turn into defaults
 * instead of errors, while songs and tracks whose file does not resolve are dropped during
 * loading, so the XML methods need no checks of their own.
 */
#include "server/ContentLibrary.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "server/QueryText.h"
#include "server/SafePath.h"

namespace kvserver {

namespace {

// A missing key and a value that is not a string both give an empty string, so get is called only
// where it cannot throw.
std::string textOf(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? QueryText::cleanText(it->get<std::string>())
                                          : std::string();
}

double numberOf(const nlohmann::json& j, const char* key, double fallback) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// Only a JSON true counts; 1 or "true" in quotes reads as false.
bool flagOf(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Independent of the process locale: an embedding program may have switched to decimal commas.
std::string number(double v) {
  // to_chars writes the shortest text that reads back as the same double, so 0.5 gives "0.5" and
  // 1.0 gives "1". That takes at most 24 characters, so 32 are enough; no terminator is written,
  // hence the length from r.ptr.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The encoding is fixed to UTF-8 to agree with what withDeclaration announces; change both
// together.
std::string serialise(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// The declaration has to be the document's first node, so callers append their root element
// afterwards.
pugi::xml_document withDeclaration() {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  return doc;
}

// The text goes in unescaped, because pugixml escapes '&' and '<' when the document is saved.
void textChild(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).text().set(text.c_str());
}

}  // namespace

bool ContentLibrary::load(const std::filesystem::path& contentDir, std::string* error,
                          std::vector<std::string>* notes) {
  dir_ = contentDir;
  // Emptied before anything can fail, so a second load neither doubles the songs nor keeps old
  // ones after an error.
  loopSongs_.clear();
  demoSongs_.clear();
  const std::filesystem::path manifestPath = contentDir / "manifest.json";
  std::ifstream in(manifestPath);
  if (!in) {
    if (error) *error = "no demo content: " + manifestPath.string() + " cannot be read";
    return false;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test catches along with valid JSON that is not an object, such as a list.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = manifestPath.string() + " is not a JSON object";
    return false;
  }
  auto note = [&](const std::string& line) {
    if (notes) notes->push_back(line);
  };
  const auto loops = doc.find("loopSongs");
  if (loops != doc.end() && loops->is_array()) {
    for (const nlohmann::json& s : *loops) {
      if (!s.is_object()) continue;
      LoopSong song{textOf(s, "name"), {}};
      const auto tracks = s.find("tracks");
      if (tracks == s.end() || !tracks->is_array()) continue;
      for (const nlohmann::json& t : *tracks) {
        if (!t.is_object()) continue;
        Track track{textOf(t, "name"),       textOf(t, "file"), numberOf(t, "volume", 0.0),
                    numberOf(t, "pan", 0.0), flagOf(t, "mute"), flagOf(t, "solo")};
        if (!SafePath::resolve(loopDir(), track.file)) {
          note("loop track '" + track.file + "' of '" + song.name + "' is missing; left out");
          continue;
        }
        song.tracks.push_back(std::move(track));
      }
      // A song with three tracks of which one is missing keeps the other two; with none left it
      // would be an empty catalog entry, so it is dropped.
      if (!song.tracks.empty()) loopSongs_.push_back(std::move(song));
    }
  }
  const auto demos = doc.find("demoSongs");
  if (demos != doc.end() && demos->is_array()) {
    for (const nlohmann::json& d : *demos) {
      if (!d.is_object()) continue;
      Song song{textOf(d, "file"), textOf(d, "artist"), textOf(d, "songName")};
      if (!SafePath::resolve(musicDir(), song.file)) {
        note("demo song '" + song.file + "' is missing; left out");
        continue;
      }
      demoSongs_.push_back(std::move(song));
    }
  }
  return true;
}

// Each url element holds just the path below loops/; the address they share is given once, in
// baseURL. The song's name is an attribute, whereas a track's values are child elements.
std::string ContentLibrary::catalogXml(const std::string& loopBaseUrl) const {
  pugi::xml_document doc = withDeclaration();
  pugi::xml_node root = doc.append_child("loopMixers");
  textChild(root, "baseURL", loopBaseUrl);
  for (const LoopSong& s : loopSongs_) {
    pugi::xml_node song = root.append_child("song");
    song.append_attribute("name") = s.name.c_str();
    for (const Track& t : s.tracks) {
      pugi::xml_node track = song.append_child("track");
      textChild(track, "name", t.name);
      textChild(track, "url", t.file);
      textChild(track, "volume", number(t.volume));
      textChild(track, "pan", number(t.pan));
      textChild(track, "mute", t.mute ? "true" : "false");
      textChild(track, "solo", t.solo ? "true" : "false");
    }
  }
  return serialise(doc);
}

// The extra songs are written as given, without a look at the disk.
std::string ContentLibrary::demoListXml(const std::vector<Song>& extra) const {
  pugi::xml_document doc = withDeclaration();
  pugi::xml_node root = doc.append_child("songs");
  auto add = [&](const Song& s) {
    pugi::xml_node record = root.append_child("record");
    textChild(record, "from", "kelvor");
    pugi::xml_node track = record.append_child("track");
    textChild(track, "file", s.file);
    textChild(track, "artist", s.artist);
    textChild(track, "songName", s.songName);
  };
  for (const Song& s : demoSongs_) add(s);
  for (const Song& s : extra) add(s);
  return serialise(doc);
}

}  // namespace kvserver
