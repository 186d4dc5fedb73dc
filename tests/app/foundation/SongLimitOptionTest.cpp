// The command line sets the longest song a sound loads; a bad value is refused by name.

#include <gtest/gtest.h>

#include "ProgramOptions.h"

TEST(SongLimitOption, ReadsMinutesAndRefusesWhatIsNoNumber) {
  EXPECT_FALSE(ProgramOptions::parse({}).maxSongMinutes);
  for (auto [arg, minutes] :
       {std::pair{"--max-song-minutes=90", 90.0}, std::pair{"--max-song-minutes=0", 0.0},
        std::pair{"--max-song-minutes=2.5", 2.5}}) {
    ProgramOptions o = ProgramOptions::parse({arg});
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.maxSongMinutes, minutes);
  }
  for (const char* bad : {"-5", "long", "nan", "inf"}) {
    ProgramOptions o = ProgramOptions::parse({"--max-song-minutes", bad});
    EXPECT_FALSE(o.ok) << bad;
    EXPECT_NE(o.error.find("--max-song-minutes"), std::string::npos);
  }
  EXPECT_NE(ProgramOptions::usage().find("--max-song-minutes"), std::string::npos);
}
