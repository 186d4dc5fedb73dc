#pragma once
// The stored song list (transcriberSongList): a JSON array of strings, newest first, each
// the XML text of one "track". Entries that this app writes carry an "id" attribute, by
// which they are deleted.
//
// A list that does not read (not a JSON array of strings, or strings that are not XML)
// counts as empty. It is never thrown away: before anything replaces it, its text is kept
// under transcriberSongListAside.

#include <string>
#include <vector>

#include "applications/transcriber/SongRecord.h"

namespace transcriber {

class SongList {
 public:
  // The entries, each wrapped in a "record", newest first. readable (when given) tells
  // whether the stored text read; an empty store reads.
  static std::vector<SongRecord> read(bool* readable = nullptr);
  // Whether the stored text reads (an empty one does).
  static bool readable();
  // Puts the record's track in front of the list.
  static void add(const SongRecord& record);
  // Removes every entry whose id is the given one; false when none had it. An emptied list
  // is stored as an empty JSON array.
  static bool remove(const std::string& id);
  // Stores these entries, newest first (their tracks only).
  static void write(const std::vector<SongRecord>& records);

  // The reset that runs whenever an open dialog is made: resetSongList counts "", "1",
  // "2", and while it is below 2 the list is emptied, except a list holding entries this
  // app wrote (an entry with an id), which is kept. An unreadable list is put aside first.
  static void applyReset();

 private:
  // Copies an unreadable stored text aside; true when there was one.
  static bool putAsideIfUnreadable();
};

}  // namespace transcriber
