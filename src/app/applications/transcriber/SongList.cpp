/*
 * Keeps the song list as one stored text and rewrites it whole on every change. Reading goes
 * through parseList, which either accepts the entire text or rejects it; add and remove read, edit
 * a copy in memory and pass it to write. Before write replaces the text, one that did not parse is
 * copied to a second key. applyReset works beside this with its own stored counter.
 */
#include "applications/transcriber/SongList.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>

#include "StoredKeys.h"
#include "platform/core/Log.h"
#include "utils/UtilsAir.h"

namespace transcriber {

namespace {

std::string stored() {
  return utils::UtilsAir::getStoredValue(StoredKeys::transcriberSongList);
}

// The entries of a stored text, or nullopt when it does not read. Every string is one
// track; all of them are read as one document, so one bad entry spoils the list.
std::optional<std::vector<SongRecord>> parseList(const std::string& text) {
  if (text.empty()) return std::vector<SongRecord>{};
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // tests.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array()) return std::nullopt;
  std::string xml = "<root>";
  for (const auto& e : j) {
    if (!e.is_string()) return std::nullopt;
    // Two stored tracks become <root><record>…</record><record>…</record></root>, so each
    // SongRecord is built from an element that holds its track.
    xml += "<record>" + e.get<std::string>() + "</record>";
  }
  xml += "</root>";
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) return std::nullopt;
  std::vector<SongRecord> out;
  for (pugi::xml_node r : doc.document_element().children("record")) out.emplace_back(r);
  return out;
}

}  // namespace

std::vector<SongRecord> SongList::read(bool* readable) {
  auto list = parseList(stored());
  if (readable) *readable = list.has_value();
  return list ? std::move(*list) : std::vector<SongRecord>{};
}

bool SongList::readable() {
  return parseList(stored()).has_value();
}

bool SongList::putAsideIfUnreadable() {
  const std::string text = stored();
  if (parseList(text)) return false;
  std::string aside = utils::UtilsAir::getStoredValue(StoredKeys::transcriberSongListAside);
  // Texts put aside earlier are kept; the new one follows after a line break.
  aside += aside.empty() ? text : "\n" + text;
  utils::UtilsAir::setStoredValue(StoredKeys::transcriberSongListAside, aside);
  platform::Log::warn("The stored song list did not read; it is kept under " +
                      std::string(StoredKeys::transcriberSongListAside));
  return true;
}

void SongList::write(const std::vector<SongRecord>& records) {
  // Must come before the store below, which overwrites the only other copy of the text.
  putAsideIfUnreadable();
  nlohmann::json j = nlohmann::json::array();
  for (const auto& r : records) j.push_back(r.trackXML());
  utils::UtilsAir::setStoredValue(StoredKeys::transcriberSongList, j.dump());
}

void SongList::add(const SongRecord& record) {
  std::vector<SongRecord> list = read();
  list.insert(list.begin(), record);
  write(list);
}

bool SongList::remove(const std::string& id) {
  std::vector<SongRecord> list = read();
  const auto before = list.size();
  // An entry without an id attribute never matches, not even when the given id is empty.
  std::erase_if(list, [&](const SongRecord& r) { return r.hasId() && r.id() == id; });
  // With no match nothing is written, so an unreadable text also stays where it is.
  if (list.size() == before) return false;
  write(list);
  return true;
}

void SongList::applyReset() {
  // From an empty counter, the first run stores 1, the second stores 2, and later runs return
  // early. A counter that is not a number is treated as 0.
  const std::string counter = utils::UtilsAir::getStoredValue(StoredKeys::resetSongList);
  int next = 1;
  if (!counter.empty()) {
    int n = 0;
    try {
      n = std::stoi(counter);
    } catch (...) {
      n = 0;
    }
    if (n >= 2) return;
    next = n + 1;
  }
  // Counted before the entries are looked at, so a run that keeps the list uses up a turn too.
  utils::UtilsAir::setStoredValue(StoredKeys::resetSongList, std::to_string(next));
  // Entries with an id were written by this app (an import, a take): they stay.
  bool ok = false;
  for (const auto& r : read(&ok))
    if (r.hasId()) return;
  // An unreadable list came back empty, so the loop above found no id to stop at; its text is
  // saved before being cleared.
  if (!ok) putAsideIfUnreadable();
  utils::UtilsAir::setStoredValue(StoredKeys::transcriberSongList, "");
}

}  // namespace transcriber
