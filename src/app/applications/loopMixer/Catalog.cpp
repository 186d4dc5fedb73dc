/*
 * Turns a loaded XML document into a list of songs with their tracks, and joins a track's URL to
 * the catalog's base URL. Parsing gathers the songs at any depth first, then searches each one for
 * its own tracks. Elements are matched by local name, so namespace prefixes make no difference.
 * Missing elements read as empty text, which becomes 0 or false, so an incomplete track is still
 * listed.
 */
#include "applications/loopMixer/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace loopMixer {

namespace {

// The element's name without a namespace prefix.
const char* localName(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool named(const pugi::xml_node& n, const char* name) {
  return n.type() == pugi::node_element && std::strcmp(localName(n), name) == 0;
}

// Looks at direct children only and returns the first match, or a null node that text() turns into
// "".
pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
  for (pugi::xml_node c : parent.children())
    if (named(c, name)) return c;
  return {};
}

std::string text(const pugi::xml_node& n) {
  return n ? n.text().get() : "";
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Every descendant element of the name, in document order; a song's tracks stop at a
// nested song, whose tracks are its own.
void collect(const pugi::xml_node& under, const char* name, const char* stopAt,
             std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c : under.children()) {
    if (c.type() != pugi::node_element) continue;
    if (named(c, name)) {
      out.push_back(c);
      // Without stopAt the search goes on inside a match, so a nested song is listed right after
      // the song around it.
      if (!stopAt) collect(c, name, stopAt, out);
      continue;
    }
    if (stopAt && named(c, stopAt)) continue;
    collect(c, name, stopAt, out);
  }
}

}  // namespace

double Catalog::number(const std::string& t) {
  const std::string s = trimmed(t);
  if (s.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // "12px" gives 0 because strtod stops before the "p"; "inf" is read whole but is not finite.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return 0;
  return v;
}

Catalog Catalog::parse(const pugi::xml_document& doc) {
  Catalog c;
  const pugi::xml_node root = doc.document_element();
  if (!root) return c;
  c.baseURL = trimmed(text(child(root, "baseURL")));
  std::vector<pugi::xml_node> songs;
  collect(root, "song", nullptr, songs);
  for (const pugi::xml_node& s : songs) {
    CatalogSong song;
    song.name = s.attribute("name").value();
    std::vector<pugi::xml_node> tracks;
    collect(s, "track", "song", tracks);
    for (const pugi::xml_node& t : tracks) {
      CatalogTrack track;
      track.name = text(child(t, "name"));
      track.url = trimmed(text(child(t, "url")));
      // A volume of 1.5 becomes 1; a missing one becomes 0.
      track.volume = std::clamp(number(text(child(t, "volume"))), 0.0, 1.0);
      track.pan = std::clamp(number(text(child(t, "pan"))), -1.0, 1.0);
      track.mute = text(child(t, "mute")) == "true";
      track.solo = text(child(t, "solo")) == "true";
      song.tracks.push_back(std::move(track));
    }
    c.songs.push_back(std::move(song));
  }
  return c;
}

std::string Catalog::trackAddress(const CatalogTrack& track) const {
  // Bases "a/b" and "a/b/" both give "a/b/x.mp3" for "x.mp3".
  if (!baseURL.empty() && baseURL.back() == '/') return baseURL + track.url;
  return baseURL + "/" + track.url;
}

}  // namespace loopMixer
