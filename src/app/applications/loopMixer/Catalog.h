#pragma once
// A loop mixer catalog as read from its XML: the base address of the track files and the
// songs in document order, each with its tracks and their starting strip settings.
//
// Catalogs come from many hands, so reading is forgiving where that cannot change what a
// catalog means: element names are matched without a namespace prefix, numbers may have
// white space around them (anything else that is no number counts as 0, as a missing
// value does), and volume and pan are kept inside their ranges. "true" stays the only
// word that mutes or solos a strip.

#include <pugixml.hpp>
#include <string>
#include <vector>

namespace loopMixer {

struct CatalogTrack {
  std::string name;
  std::string url;  // below the catalog's baseURL
  double volume = 0;
  double pan = 0;
  bool mute = false;
  bool solo = false;
};

struct CatalogSong {
  std::string name;
  std::vector<CatalogTrack> tracks;
};

class Catalog {
 public:
  static Catalog parse(const pugi::xml_document& doc);

  // A number as a catalog writes it: decimal, white space around it ignored; 0 when the
  // text is empty or no number.
  static double number(const std::string& text);
  // Where a track's file is: baseURL, "/", then the track's url (one "/" between them).
  std::string trackAddress(const CatalogTrack& track) const;

  std::string baseURL;
  std::vector<CatalogSong> songs;
};

}  // namespace loopMixer
