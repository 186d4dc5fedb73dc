#pragma once
// One Transcriber song as its lists keep it: an element (named "record" in lists, "root"
// when built on its own) holding an optional "from" and a "track" with "file", "artist",
// "songName", and, depending on who wrote it, an "id" attribute, a "uid" child or a
// "source" child. Readers only look at the children, so the outer name never matters.
//
// Texts are kept as XML character data: an artist named "A & B <live>" is written escaped
// and reads back unchanged.

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace transcriber {

class SongRecord {
 public:
  // The value of "from" that marks a song kept in the server's music folder.
  static constexpr const char* kServerSong = "kelvor";

  // An empty "root" with an empty "track".
  SongRecord();
  // A copy of the element that carries the track (its own name is kept).
  explicit SongRecord(const pugi::xml_node& element);
  SongRecord(const SongRecord& other);
  SongRecord& operator=(const SongRecord& other);
  SongRecord(SongRecord&&) noexcept;
  SongRecord& operator=(SongRecord&&) noexcept;
  ~SongRecord();

  // The forms the writers use, children in the order the lists keep them.
  // Imported songs: id, file, source, artist, songName.
  static SongRecord imported(const std::string& id, const std::string& file,
                             const std::string& source, const std::string& artist,
                             const std::string& songName);
  // Recorder takes: id, file, an empty artist, songName.
  static SongRecord recorded(const std::string& id, const std::string& file,
                             const std::string& songName);
  // Local saves: uid, file, artist, songName.
  static SongRecord local(long long uid, const std::string& file, const std::string& artist,
                          const std::string& songName);

  // Parses the text of one element (a "record", a "root" or a bare "track", which is
  // wrapped in a "record"); nullopt when it is not XML.
  static std::optional<SongRecord> parse(const std::string& xml);
  // Every element named "record" anywhere under node, in document order.
  static std::vector<SongRecord> allIn(const pugi::xml_node& node);

  std::string from() const;
  std::string id() const;  // the track's "id" attribute
  std::string uid() const;
  std::string file() const;
  std::string source() const;
  std::string artist() const;
  std::string songName() const;
  bool hasId() const;
  bool fromServer() const { return from() == kServerSong; }

  void setFrom(const std::string& v);
  void setId(const std::string& v);
  void setFile(const std::string& v);
  void setSource(const std::string& v);
  void setArtist(const std::string& v);
  void setSongName(const std::string& v);

  // The label both open dialogs list it by: artist, then " - " and the song name; without
  // a song name, " - " (only after a non-empty artist) and the file. No line breaks.
  std::string label() const;

  // The element carrying the track, and the track itself.
  pugi::xml_node element() const;
  pugi::xml_node track() const;
  // Unindented XML text of the track element (as the song list stores it) and of the whole
  // element (as the local index stores it).
  std::string trackXML() const;
  std::string xml() const;

 private:
  pugi::xml_document doc_;

  std::string child(const char* name) const;
  void setChild(const char* name, const std::string& v);
};

}  // namespace transcriber
