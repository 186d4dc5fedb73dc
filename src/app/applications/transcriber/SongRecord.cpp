/*
 * Holds one song as a small XML document of its own, and reads and writes its fields directly in
 * that tree. Constructors make sure there is an outer element with a track, which the setters rely
 * on when they add missing children. The named factories start from an empty record and call
 * setters in a fixed order, which becomes the order of the children. Records are copied deeply, so
 * none depends on the document it was read from.
 */
#include "applications/transcriber/SongRecord.h"

#include <sstream>
#include <utility>

namespace transcriber {

namespace {

constexpr const char* kTrack = "track";

// All of an element's own text: a comment or processing instruction may split it in parts.
std::string textOf(const pugi::xml_node& n) {
  // A missing element has no children and gives an empty string, so an absent field and an empty
  // one read alike. Text inside nested elements is not collected.
  std::string out;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

}  // namespace

SongRecord::SongRecord() {
  doc_.append_child("root").append_child(kTrack);
}

SongRecord::SongRecord(const pugi::xml_node& element) {
  // A null node or one that is not an element yields an empty "root" instead.
  if (element && element.type() == pugi::node_element)
    doc_.append_copy(element);
  else
    doc_.append_child("root");
  // Adds the track when the source had none, so that track() gives the setters a real node to work
  // on.
  if (!doc_.document_element().child(kTrack)) doc_.document_element().append_child(kTrack);
}

SongRecord::SongRecord(const SongRecord& other) {
  // A pugixml document cannot be copy-constructed; reset with a source clears this one and clones
  // the other's nodes.
  doc_.reset(other.doc_);
}

SongRecord& SongRecord::operator=(const SongRecord& other) {
  // The check matters because reset clears the target first, which on self-assignment would wipe
  // the source.
  if (this != &other) doc_.reset(other.doc_);
  return *this;
}

// Takes over the tree and leaves the other record without a track, so that one should be assigned
// again before its setters are used.
SongRecord::SongRecord(SongRecord&& other) noexcept : doc_(std::move(other.doc_)) {}

SongRecord& SongRecord::operator=(SongRecord&& other) noexcept {
  if (this != &other) doc_ = std::move(other.doc_);
  return *this;
}

SongRecord::~SongRecord() = default;

SongRecord SongRecord::imported(const std::string& id, const std::string& file,
                                const std::string& source, const std::string& artist,
                                const std::string& songName) {
  SongRecord r;
  r.setId(id);
  r.setFile(file);
  r.setSource(source);
  r.setArtist(artist);
  r.setSongName(songName);
  return r;
}

SongRecord SongRecord::recorded(const std::string& id, const std::string& file,
                                const std::string& songName) {
  SongRecord r;
  r.setId(id);
  r.setFile(file);
  // Creates an empty "artist" element rather than leaving it out, which also keeps it ahead of
  // "songName".
  r.setArtist("");
  r.setSongName(songName);
  return r;
}

SongRecord SongRecord::local(long long uid, const std::string& file, const std::string& artist,
                             const std::string& songName) {
  SongRecord r;
  r.setChild("uid", std::to_string(uid));
  r.setFile(file);
  r.setArtist(artist);
  r.setSongName(songName);
  return r;
}

std::optional<SongRecord> SongRecord::parse(const std::string& xml) {
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str()) || !doc.document_element()) return std::nullopt;
  pugi::xml_node e = doc.document_element();
  // A bare track would otherwise become the outer element, and the constructor would look for a
  // second track inside it. The temporary document may go afterwards because the constructor
  // copies the element.
  if (std::string(e.name()) == kTrack) {
    pugi::xml_document wrapped;
    wrapped.append_child("record").append_copy(e);
    return SongRecord(wrapped.document_element());
  }
  return SongRecord(e);
}

std::vector<SongRecord> SongRecord::allIn(const pugi::xml_node& node) {
  std::vector<SongRecord> out;
  // The path searches below node only, so a "record" passed in as node is not itself part of the
  // result.
  for (const pugi::xpath_node& x : node.select_nodes(".//record")) out.emplace_back(x.node());
  return out;
}

pugi::xml_node SongRecord::element() const {
  return doc_.document_element();
}
pugi::xml_node SongRecord::track() const {
  return element().child(kTrack);
}

std::string SongRecord::from() const {
  return textOf(element().child("from"));
}
std::string SongRecord::id() const {
  return track().attribute("id").value();
}
bool SongRecord::hasId() const {
  // Tests that the attribute exists, so an empty id still counts. id() alone cannot tell the two
  // apart, as it returns an empty string for both.
  return static_cast<bool>(track().attribute("id"));
}
std::string SongRecord::child(const char* name) const {
  return textOf(track().child(name));
}
std::string SongRecord::uid() const {
  return child("uid");
}
std::string SongRecord::file() const {
  return child("file");
}
std::string SongRecord::source() const {
  return child("source");
}
std::string SongRecord::artist() const {
  return child("artist");
}
std::string SongRecord::songName() const {
  return child("songName");
}

// Reuses the first child of that name or appends a new one, so changing a field keeps its place
// among the others. An empty value leaves the element in place with no text.
void SongRecord::setChild(const char* name, const std::string& v) {
  pugi::xml_node t = track();
  pugi::xml_node c = t.child(name);
  if (!c) c = t.append_child(name);
  // Replaces whatever the element held (text, CDATA) with one run of character data.
  while (c.first_child()) c.remove_child(c.first_child());
  if (!v.empty()) c.append_child(pugi::node_pcdata).set_value(v.c_str());
}

void SongRecord::setFrom(const std::string& v) {
  pugi::xml_node e = element();
  pugi::xml_node c = e.child("from");
  // A new "from" goes in front of the track, while an existing one stays where it is.
  if (!c) c = e.prepend_child("from");
  while (c.first_child()) c.remove_child(c.first_child());
  if (!v.empty()) c.append_child(pugi::node_pcdata).set_value(v.c_str());
}

void SongRecord::setId(const std::string& v) {
  pugi::xml_node t = track();
  pugi::xml_attribute a = t.attribute("id");
  if (!a) a = t.append_attribute("id");
  a.set_value(v.c_str());
}

void SongRecord::setFile(const std::string& v) {
  setChild("file", v);
}
void SongRecord::setSource(const std::string& v) {
  setChild("source", v);
}
void SongRecord::setArtist(const std::string& v) {
  setChild("artist", v);
}
void SongRecord::setSongName(const std::string& v) {
  setChild("songName", v);
}

// Artist "A" and song "B" give "A - B"; without an artist the separator stays, giving " - B". With
// no song name and file "x.mp3", the result is "A - x.mp3", or just "x.mp3" when the artist is
// empty too.
std::string SongRecord::label() const {
  std::string s = artist();
  const std::string name = songName();
  if (!name.empty()) {
    s += " - " + name;
  } else {
    if (!s.empty()) s += " - ";
    s += file();
  }
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\n' && c != '\r') out += c;
  return out;
}

namespace {

std::string print(const pugi::xml_node& n) {
  std::ostringstream os;
  // Printing a node rather than a document writes no XML declaration, so the text can be placed
  // inside another element, as the song list does when it reads its entries back.
  n.print(os, "", pugi::format_raw);
  return os.str();
}

}  // namespace

std::string SongRecord::trackXML() const {
  return print(track());
}
std::string SongRecord::xml() const {
  return print(element());
}

}  // namespace transcriber
