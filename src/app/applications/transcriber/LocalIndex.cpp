/*
 * Keeps the index of saved songs as one stored string, which read() parses into records and add()
 * extends at the front without parsing it.
 */
#include "applications/transcriber/LocalIndex.h"

#include <pugixml.hpp>

#include "StoredKeys.h"
#include "utils/UtilsAir.h"

namespace transcriber {

std::optional<std::vector<SongRecord>> LocalIndex::read() {
  const std::string text = utils::UtilsAir::getStoredValue(StoredKeys::localFiles);
  pugi::xml_document doc;
  // XML allows a single top element, so the row of records needs a wrapper. With nothing stored
  // this parses too and gives an empty list, not nullopt.
  const std::string xml = "<root>" + text + "</root>";
  if (!doc.load_string(xml.c_str())) return std::nullopt;
  std::vector<SongRecord> out;
  for (pugi::xml_node r : doc.document_element().children("record")) out.emplace_back(r);
  return out;
}

void LocalIndex::add(const SongRecord& record) {
  pugi::xml_document doc;
  pugi::xml_node r = doc.append_child("record");
  // Only the track is copied, into a fresh "record" element, whatever element the given record
  // came from.
  r.append_copy(record.track());
  SongRecord asRecord(r);
  utils::UtilsAir::setStoredValue(
      StoredKeys::localFiles,
      asRecord.xml() + utils::UtilsAir::getStoredValue(StoredKeys::localFiles));
}

}  // namespace transcriber
