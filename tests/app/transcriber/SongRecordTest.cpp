// Song records as both open dialogs list them and as the stored lists keep them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../foundation/AppFolders.h"
#include "StoredKeys.h"
#include "applications/transcriber/LocalIndex.h"
#include "applications/transcriber/SongList.h"
#include "applications/transcriber/SongRecord.h"
#include "utils/UtilsAir.h"

namespace {

using SongRecordTest = AppFolders;

using transcriber::LocalIndex;
using transcriber::SongList;
using transcriber::SongRecord;

TEST_F(SongRecordTest, LabelRule) {
  struct Case {
    const char *artist, *songName, *file, *label;
  };
  const Case cases[] = {
      {"A", "S", "F", "A - S"},
      {"", "S", "F", " - S"},
      {"A", "", "F", "A - F"},
      {"", "", "F", "F"},
      {"A", "two\nlines\r\n", "F", "A - twolines"},
      {"A\r\nB", "", "F", "AB - F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SongRecord::imported("1", c.file, "", c.artist, c.songName).label(), c.label);
  }
}

// Names with XML's special characters and line feeds come back unchanged from either list,
// and the song list holds one well-formed track per entry in the order its readers expect.
TEST_F(SongRecordTest, SpecialCharactersRoundTripThroughBothLists) {
  const std::string artist = "Tom & Jerry <live>", name = "Verse\nand \"chorus\" & 'coda'";
  SongList::add(
      SongRecord::imported("12", "file:///c/a.mp3", "http://h/a.mp3?x=1&y=2", artist, name));
  const auto json =
      nlohmann::json::parse(utils::UtilsAir::getStoredValue(StoredKeys::transcriberSongList));
  ASSERT_EQ(json.size(), 1u);
  const std::string track = json[0].get<std::string>();
  EXPECT_EQ(track.rfind("<track id=\"12\"><file>", 0), 0u) << track;
  EXPECT_LT(track.find("<file>"), track.find("<source>"));
  EXPECT_LT(track.find("<source>"), track.find("<artist>"));
  EXPECT_LT(track.find("<artist>"), track.find("<songName>"));
  EXPECT_NE(track.find("Tom &amp; Jerry &lt;live&gt;"), std::string::npos) << track;

  const auto list = SongList::read();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].artist(), artist);
  EXPECT_EQ(list[0].songName(), name);
  EXPECT_EQ(list[0].source(), "http://h/a.mp3?x=1&y=2");

  // Text split by a comment or a processing instruction is still all of the text.
  auto split = SongRecord::parse("<track><artist>A<!--c-->B<?pi x?>C</artist></track>");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->artist(), "ABC");
  EXPECT_EQ(list[0].id(), "12");

  LocalIndex::add(SongRecord::local(1, "file:///c/1.mp3", "first", "one"));
  LocalIndex::add(SongRecord::local(2, "file:///c/2.mp3", artist, name));
  EXPECT_EQ(
      utils::UtilsAir::getStoredValue(StoredKeys::localFiles).rfind("<record><track><uid>2<", 0),
      0u);
  const auto local = LocalIndex::read();
  ASSERT_TRUE(local);
  ASSERT_EQ(local->size(), 2u);
  EXPECT_EQ((*local)[0].artist(), artist);
  EXPECT_EQ((*local)[0].songName(), name);
  EXPECT_EQ((*local)[0].uid(), "2");
  EXPECT_EQ((*local)[1].label(), "first - one");
}

}  // namespace
