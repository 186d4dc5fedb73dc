/*
 * Feeds argument lists to ProgramOptions::parse and checks the fields that come back. A refused
 * line shows as ok being false with a text in error, while a size that is merely too small is
 * accepted, raised and explained in note. The usage text is held to the same option names and
 * smallest size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramOptions.h"

namespace {
using Args = std::vector<std::string>;
}

TEST(ProgramOptions, DefaultsOpenA1280By800Window) {
  ProgramOptions o = ProgramOptions::parse(Args{});
  EXPECT_TRUE(o.ok);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 800);
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.fullScreen);
  EXPECT_FALSE(o.runMs.has_value());
}

TEST(ProgramOptions, ReadsEveryOptionInBothSpellings) {
  // The list mixes a value given as the next argument with one joined by an equals sign.
  // --headless has to be there, because --screenshot and --audio-out are refused without it.
  ProgramOptions o = ProgramOptions::parse(
      Args{"--headless", "--size", "1920x1080", "--run-ms=250.5", "--screenshot", "shot.png",
           "--audio-out=out.wav", "--data-dir", "/tmp/d", "--cache-dir=/tmp/c", "--fullscreen",
           "--website", "https://kelvor.example/", "--brivvle-url=http://127.0.0.1:9/b/"});
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.fullScreen);
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.height, 1080);
  // Stops the test if the value is unset, since reading an empty optional on the next line would
  // be undefined.
  ASSERT_TRUE(o.runMs.has_value());
  EXPECT_DOUBLE_EQ(*o.runMs, 250.5);
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_EQ(o.audioOut, "out.wav");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_EQ(o.cacheDir, "/tmp/c");
  EXPECT_EQ(o.websiteURL, "https://kelvor.example/");
  EXPECT_EQ(o.brivvleURL, "http://127.0.0.1:9/b/");

  ProgramOptions h = ProgramOptions::parse(Args{"--size", "nonsense", "--help"});
  EXPECT_TRUE(h.help) << "--help is honoured even next to a mistake";
}

TEST(ProgramOptions, RejectsBadCommandLinesWithAMessage) {
  struct Case {
    Args args;
    const char* mentions;
  };
  // Each second string is a piece the error must contain, not the whole message. A zero or
  // negative side is an error, unlike 1x1, which is raised to the smallest size.
  const Case cases[] = {
      {{"--size", "800"}, "--size"},
      {{"--size", "0x600"}, "--size"},
      {{"--size", "800x-1"}, "--size"},
      {{"--size", "99999x600"}, "--size"},
      {{"--size", "800x600x2"}, "--size"},
      {{"--size"}, "--size needs"},
      {{"--headless", "--run-ms", "-5"}, "--run-ms"},
      {{"--headless", "--run-ms", "soon"}, "--run-ms"},
      {{"--headless", "--run-ms", "inf"}, "--run-ms"},
      {{"--headless", "--run-ms", "nan"}, "--run-ms"},
      {{"--headless", "--run-ms", "10ms"}, "--run-ms"},
      {{"--headless", "--screenshot", ""}, "--screenshot needs"},
      {{"--data-dir"}, "--data-dir needs"},
      {{"--screenshot", "a.png"}, "--headless"},
      {{"--audio-out", "a.wav"}, "--headless"},
      {{"--headless=yes"}, "takes no value"},
      {{"--sise", "800x600"}, "unknown option \"--sise\""},
      {{"stray"}, "unknown option"},
      {{"--website"}, "--website needs"},
      {{"--website", "javascript:alert(1)"}, "--website wants"},
      {{"--brivvle-url", "-x"}, "--brivvle-url wants"},
      {{"--brivvle-url", "http://a.example/b c"}, "--brivvle-url wants"},
  };
  for (const Case& c : cases) {
    ProgramOptions o = ProgramOptions::parse(c.args);
    std::string line;
    // The joined arguments label a failure, because every case runs through the same two checks.
    for (const auto& a : c.args) line += a + " ";
    EXPECT_FALSE(o.ok) << line;
    EXPECT_NE(o.error.find(c.mentions), std::string::npos) << line << "→ " << o.error;
  }
}

TEST(ProgramOptions, UsageNamesEveryOption) {
  std::string u = ProgramOptions::usage();
  // This list is kept by hand, so a new option is checked only once it is added here.
  for (const char* opt :
       {"--size", "--fullscreen", "--headless", "--run-ms", "--screenshot", "--audio-out",
        "--data-dir", "--cache-dir", "--website", "--brivvle-url", "--help"})
    EXPECT_NE(u.find(opt), std::string::npos) << opt;
}

TEST(ProgramOptions, ASizeBelowTheSmallestIsRaisedToItWithANote) {
  // The limits come from the class, so a case such as n - 1 stays one pixel short when they
  // change. The fixed cases 1280x800 and 800x1280 still need both limits to be at most 800.
  const int m = ProgramOptions::kMinWidth, n = ProgramOptions::kMinHeight;
  const std::string least = std::to_string(m) + "x" + std::to_string(n);
  struct Case {
    std::string size;
    int width, height;
    bool noted;
  };
  const Case cases[] = {
      {"1x1", m, n, true},
      {"1280x" + std::to_string(n - 1), 1280, n, true},  // one side short
      {std::to_string(m - 1) + "x1280", m, 1280, true},
      {least, m, n, false},  // exactly the smallest
      {"1280x800", 1280, 800, false},
      {"800x1280", 800, 1280, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ProgramOptions o = ProgramOptions::parse(Args{"--headless", "--size", c.size});
    ASSERT_TRUE(o.ok) << o.error;
    // Each side is raised on its own: with the height one short, the width stays 1280 and only the
    // height becomes n.
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    if (c.noted) {
      // One line naming what was asked for and the size used.
      EXPECT_NE(o.note.find(c.size), std::string::npos) << o.note;
      EXPECT_NE(o.note.find("using " + std::to_string(c.width) + "x" + std::to_string(c.height)),
                std::string::npos)
          << o.note;
      EXPECT_EQ(o.note.find('\n'), std::string::npos);
    } else {
      EXPECT_EQ(o.note, "");
    }
  }
  // The line break and indent are part of the match, so rewrapping this part of the usage text
  // fails here even if the numbers are right.
  EXPECT_NE(ProgramOptions::usage().find("at least\n                      " + least),
            std::string::npos)
      << ProgramOptions::usage();
}
