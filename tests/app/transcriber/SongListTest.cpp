// The stored song list: the reset that runs as open dialogs are made, deletion, and lists
// that do not read.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../foundation/AppFolders.h"
#include "StoredKeys.h"
#include "applications/transcriber/SongList.h"
#include "applications/transcriber/SongRecord.h"
#include "utils/UtilsAir.h"

namespace {

using SongListTest = AppFolders;

using transcriber::SongList;
using transcriber::SongRecord;
using utils::UtilsAir;

// Builds a list in its stored form: a JSON array of strings, each holding the XML of one track.
std::string listWith(std::initializer_list<std::string> tracks) {
  return nlohmann::json(std::vector<std::string>(tracks)).dump();
}

// This entry has no id, source or songName, all of which kOwnEntry carries. The tests use it as a
// track from elsewhere.
const std::string kOldEntry = "<track><file>old.mp3</file><artist>x</artist></track>";
const std::string kOwnEntry =
    "<track id=\"4\"><file>a.mp3</file><source>s</source><artist>A</artist><songName>S"
    "</songName></track>";

// The counter lets the reset act on its first two runs only and then stays at 2. During those runs
// a list with no entry of this app's is emptied, and one that cannot be read is first copied
// aside.
TEST_F(SongListTest, ResetEmptiesOnlyListsThisAppDidNotWriteAndKeepsUnreadableOnesAside) {
  struct Case {
    const char* name;
    std::string counter, list;
    std::string counterAfter, listAfter, aside;
  };
  // The second list mixes both kinds: a single entry of this app's saves the whole list, the old
  // track included.
  const std::string old = listWith({kOldEntry}), own = listWith({kOwnEntry, kOldEntry});
  const Case cases[] = {
      {"first time, a list from elsewhere", "", old, "1", "", ""},
      {"second time", "1", old, "2", "", ""},
      {"from then on the list stays", "2", old, "2", old, ""},
      {"an import made between the first two creations", "1", own, "2", own, ""},
      {"a list that is no JSON", "", "[\"<track", "1", "", "[\"<track"},
      {"strings that are no XML", "1", listWith({"<track><file>"}), "2", "",
       listWith({"<track><file>"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UtilsAir::setStoredValue(StoredKeys::resetSongList, c.counter);
    UtilsAir::setStoredValue(StoredKeys::transcriberSongList, c.list);
    // All cases share one store, so each sets all three values, or a copy put aside by one case
    // would show up in the next.
    UtilsAir::setStoredValue(StoredKeys::transcriberSongListAside, "");
    SongList::applyReset();
    EXPECT_EQ(UtilsAir::getStoredValue(StoredKeys::resetSongList), c.counterAfter);
    EXPECT_EQ(UtilsAir::getStoredValue(StoredKeys::transcriberSongList), c.listAfter);
    EXPECT_EQ(UtilsAir::getStoredValue(StoredKeys::transcriberSongListAside), c.aside);
  }
}

TEST_F(SongListTest, AnUnreadableListReadsEmptyAndIsKeptAsideBeforeANewEntryReplacesIt) {
  UtilsAir::setStoredValue(StoredKeys::transcriberSongList, "{\"not\": \"a list\"}");
  // Starts as the opposite of what is expected, so the check below proves that read wrote to it.
  bool readable = true;
  EXPECT_TRUE(SongList::read(&readable).empty());
  EXPECT_FALSE(readable);
  // Reading alone changes nothing.
  EXPECT_EQ(UtilsAir::getStoredValue(StoredKeys::transcriberSongList), "{\"not\": \"a list\"}");

  // The text is valid JSON but no array, so add cannot extend it: it moves the text aside and
  // starts a list with the new entry alone.
  SongList::add(SongRecord::imported("9", "f.mp3", "s", "A", "S"));
  EXPECT_EQ(UtilsAir::getStoredValue(StoredKeys::transcriberSongListAside),
            "{\"not\": \"a list\"}");
  const auto list = SongList::read(&readable);
  EXPECT_TRUE(readable);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id(), "9");
}

TEST_F(SongListTest, RemoveTakesEveryEntryWithTheIdAndLeavesAnEmptyArray) {
  // The same id stands at both ends, so stopping at the first match would leave two entries
  // instead of one.
  UtilsAir::setStoredValue(StoredKeys::transcriberSongList,
                           listWith({kOwnEntry, kOldEntry, kOwnEntry}));
  // An id that matches nothing reports false.
  EXPECT_FALSE(SongList::remove("5"));
  EXPECT_TRUE(SongList::remove("4"));
  auto list = SongList::read();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].file(), "old.mp3");

  UtilsAir::setStoredValue(StoredKeys::transcriberSongList, listWith({kOwnEntry}));
  EXPECT_TRUE(SongList::remove("4"));
  // Removing the last entry leaves a list that still parses, whereas applyReset stores empty text.
  EXPECT_EQ(UtilsAir::getStoredValue(StoredKeys::transcriberSongList), "[]");
}

}  // namespace
