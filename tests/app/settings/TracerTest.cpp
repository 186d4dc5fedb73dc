// The debug console as a person uses it: lines collected from the start and shown newest
// first by "Show Debugger", the 10,000-character cut, pause, clear, close, minimize, the
// double press on the title bar, dragging and resizing with its minimum.

#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "platform/controls/ScrollPane.h"

using settings_test::AppRun;
using settings_test::SettingsTest;

namespace {

// Every line of the developer log while it lives.
struct DeveloperLog {
  DeveloperLog() {
    platform::Log::setSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~DeveloperLog() { platform::Log::setSink(nullptr); }
  bool has(const std::string& s) const {
    for (const auto& l : lines)
      if (l.find(s) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// The app with the console shown the way a person gets it: Settings, then Show Debugger.
struct ConsoleRun : AppRun {
  ConsoleRun(int w, int h) : AppRun(w, h) {
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
    if (notice()) acceptNotice();
    openSettings();
    driver.click(*rowLabelled("Show Debugger")->button);
    driver.advance(20);
  }
  Tracer& console() { return Tracer::instance(); }
  platform::Rect onStage(const platform::DisplayObject& o) { return o.getBounds(&driver.stage()); }
  void clickPart(const platform::DisplayObject& o) {
    driver.click(o);
    driver.advance(20);
  }
  // Presses the title bar left of its buttons.
  void pressTitle() {
    platform::Rect r = onStage(*console().titleBar());
    driver.press(r.x + 20, r.y + r.height / 2);
    driver.release();
  }
};

}  // namespace

TEST_F(SettingsTest, LinesWrittenBeforeTheFirstShowAreThereNewestFirst) {
  DeveloperLog devLog;
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  AppRun app(1280, 800);
  Tracer& console = Tracer::instance();
  console.doTrace("first line");
  console.doTrace("second line");
  EXPECT_FALSE(console.visible());
  EXPECT_EQ(console.parent(), app.hub) << "kept in the hub until shown";
  // Above the home screen in the hub, each time a line comes.
  EXPECT_EQ(app.hub->getChildIndex(&console), app.hub->numChildren() - 1);

  app.openSettings();
  app.driver.click(*app.rowLabelled("Show Debugger")->button);
  app.driver.advance(20);
  EXPECT_TRUE(console.visible());
  EXPECT_EQ(app.topOfStage(), &console) << "above the settings screen";
  const std::string expected =
      "second line\nfirst line\nKelvor v" + Utils::appVersion() + "\nhello kv app user!!\n";
  EXPECT_EQ(console.logText(), expected);
  EXPECT_EQ(console.shownText(), expected) << "what the window shows";
  // The window itself: the blue title bar at (0, 200), the white body under it.
  EXPECT_EQ(app.driver.rgb(100, 205), 0x0099ffu);
  EXPECT_EQ(app.driver.rgb(200, 330), 0xffffffu);
  for (const char* line : {"hello kv app user!!", "first line", "second line"})
    EXPECT_TRUE(devLog.has(line)) << line;

  // Written while shown: on top at once, the window still above everything.
  console.doTrace("third line");
  EXPECT_EQ(console.shownText().rfind("third line\nsecond line\n", 0), 0u);
  app.closeSettings();
  EXPECT_EQ(app.topOfStage(), &console);
}

TEST_F(SettingsTest, TheLogKeepsTheNewestTenThousandCharacters) {
  struct Case {
    std::string unit;  // one character
    std::size_t bytesPerChar;
  };
  for (const Case& c : {Case{"a", 1}, Case{"\xc3\xa9", 2}, Case{"\xe2\x99\xab", 3}}) {
    SCOPED_TRACE(c.unit);
    Tracer& console = Tracer::instance();
    console.clear();
    // Lines of 70 characters and a line feed: the cut falls inside a line.
    std::string body;
    for (int k = 0; k < 66; ++k) body += c.unit;
    std::string last;
    for (int i = 0; i < 200; ++i) {
      last = std::to_string(1000 + i) + body;
      console.doTrace(last);
    }
    const std::string& log = console.logText();
    EXPECT_EQ(log.rfind(last + "\n", 0), 0u) << "newest first";
    // 140 whole lines, then the first 60 characters of the 141st newest line.
    const std::size_t lineBytes = 4 + 66 * c.bytesPerChar + 1;
    EXPECT_EQ(log.size(), 140 * lineBytes + 4 + 56 * c.bytesPerChar);
    const std::string tail = log.substr(140 * lineBytes);
    EXPECT_EQ(tail, "1059" + body.substr(0, 56 * c.bytesPerChar));

    // The window shows the same text when it is opened, and keeps it so while lines
    // keep coming (its own cut follows the log's).
    console.show();
    EXPECT_EQ(console.shownText(), log);
    for (int i = 0; i < 150; ++i) console.doTrace(std::to_string(2000 + i) + body);
    EXPECT_EQ(console.shownText(), console.logText());
    EXPECT_EQ(console.logText().rfind("2149", 0), 0u);
  }
}

TEST_F(SettingsTest, PausedLinesNeverReachTheConsoleButStillReachTheDeveloperLog) {
  DeveloperLog devLog;
  ConsoleRun app(1280, 800);
  Tracer& console = app.console();
  app.clickPart(*console.pauseButton());
  EXPECT_TRUE(console.isPaused);
  console.doTrace("while paused");
  app.clickPart(*console.pauseButton());
  EXPECT_FALSE(console.isPaused);
  console.doTrace("after the pause");
  EXPECT_EQ(console.logText().find("while paused"), std::string::npos);
  EXPECT_EQ(console.logText().rfind("after the pause\nKelvor v", 0), 0u);
  EXPECT_TRUE(devLog.has("while paused"));
  EXPECT_TRUE(devLog.has("after the pause"));
}

TEST_F(SettingsTest, ClearCloseAndMinimizeDoWhatTheySay) {
  ConsoleRun app(1280, 800);
  Tracer& console = app.console();

  app.clickPart(*console.clearButton());
  EXPECT_EQ(console.logText(), "");
  EXPECT_EQ(console.shownText(), "");

  // The body (white) goes and the settings screen shows under it; the title bar stays.
  EXPECT_EQ(app.driver.rgb(200, 330), 0xffffffu);
  app.clickPart(*console.minimizeButton());
  EXPECT_TRUE(console.collapsed());
  EXPECT_NE(app.driver.rgb(200, 330), 0xffffffu);
  EXPECT_EQ(app.driver.rgb(100, 205), 0x0099ffu);
  app.clickPart(*console.minimizeButton());
  EXPECT_FALSE(console.collapsed());
  EXPECT_EQ(app.driver.rgb(200, 330), 0xffffffu);

  // Close: the content goes; lines are still collected; the next show brings both back.
  app.clickPart(*console.closeButton());
  EXPECT_NE(app.driver.rgb(100, 205), 0x0099ffu) << "the settings screen shows through";
  EXPECT_NE(app.driver.rgb(200, 330), 0xffffffu);
  console.doTrace("while closed");
  app.driver.click(*app.rowLabelled("Show Debugger")->button);
  app.driver.advance(20);
  EXPECT_EQ(app.driver.rgb(100, 205), 0x0099ffu);
  EXPECT_EQ(console.shownText(), "while closed\n");
}

TEST_F(SettingsTest, TwoQuickPressesOnTheTitleBarCollapseTwoMoreExpand) {
  ConsoleRun app(1280, 800);
  Tracer& console = app.console();
  app.pressTitle();
  app.driver.advance(400);
  app.pressTitle();
  EXPECT_FALSE(console.collapsed()) << "400 ms apart is no double press";
  app.driver.advance(400);

  app.pressTitle();
  app.driver.advance(150);
  app.pressTitle();
  EXPECT_TRUE(console.collapsed());
  EXPECT_FALSE(console.scrollPane()->visible());
  EXPECT_FALSE(console.resizeHandle()->visible());
  app.driver.advance(400);
  app.pressTitle();
  app.driver.advance(150);
  app.pressTitle();
  EXPECT_FALSE(console.collapsed());
  EXPECT_TRUE(console.scrollPane()->visible());
}

TEST_F(SettingsTest, TheTitleBarDragsTheConsoleUntilRelease) {
  ConsoleRun app(1280, 800);
  Tracer& console = app.console();
  app.driver.press(40, 209);
  for (int i = 1; i <= 10; ++i) {
    app.driver.move(40 + 20 * i, 209 + 15 * i);
    app.driver.advance(17);
  }
  app.driver.release();
  EXPECT_DOUBLE_EQ(console.x(), 200);
  EXPECT_DOUBLE_EQ(console.y(), 350);
  EXPECT_EQ(app.driver.rgb(240, 355), 0x0099ffu);
  app.driver.move(900, 700);
  app.driver.advance(17);
  EXPECT_DOUBLE_EQ(console.x(), 200) << "released: it stays";
  EXPECT_FALSE(console.dragging());
}

TEST_F(SettingsTest, ResizingFollowsThePointerInUnscaledUnitsDownToItsMinimum) {
  for (int height : {800, 1080}) {
    SCOPED_TRACE(height);
    ConsoleRun app(1920, height);
    Tracer& console = app.console();
    const double s = Utils::scaleMultiplier;
    EXPECT_DOUBLE_EQ(console.scale(), s);
    EXPECT_NEAR(app.onStage(*console.titleBar()).width, 300 * s, 0.01);

    platform::Point p = app.driver.centreOf(*console.resizeHandle());
    app.driver.press(p.x, p.y);
    // Growing: 135 pixels right and 27 down are 135/s and 27/s units.
    app.driver.move(p.x + 135, p.y + 27);
    app.driver.advance(17);
    EXPECT_NEAR(console.consoleWidth(), 300 + 135 / s, 1e-9);
    EXPECT_NEAR(console.consoleHeight(), 178 + 27 / s, 1e-9);
    p = {p.x + 135, p.y + 27};
    // Shrinking by 20 pixels a frame, far past the minimum.
    for (int i = 0; i < 60; ++i) {
      p = {p.x - 20, p.y - 20};
      app.driver.move(p.x, p.y);
      app.driver.advance(17);
      ASSERT_GE(console.consoleWidth(), Tracer::kMinWidth);
      ASSERT_GE(console.consoleHeight(), Tracer::kMinHeight);
    }
    EXPECT_LT(console.consoleWidth(), Tracer::kMinWidth + 20 / s);
    EXPECT_LT(console.consoleHeight(), Tracer::kMinHeight + 20 / s);
    app.driver.release();

    // Every part followed: the bar, the pane, the buttons and the handle.
    const double w = console.consoleWidth(), h = console.consoleHeight();
    EXPECT_NEAR(console.scrollPane()->paneWidth(), w, 1e-9);
    EXPECT_NEAR(console.scrollPane()->paneHeight(), h - Tracer::kBarHeight, 1e-9);
    EXPECT_NEAR(console.closeButton()->x(), w - 18, 1e-9);
    EXPECT_NEAR(console.clearButton()->x(), w - 72, 1e-9);
    EXPECT_NEAR(console.resizeHandle()->x() + 18, w, 1e-9);
    EXPECT_NEAR(console.resizeHandle()->y() + 18, h, 1e-9);
    EXPECT_NEAR(app.onStage(*console.titleBar()).width, w * s, 0.01);

    // Released: the pointer no longer resizes it.
    app.driver.move(p.x + 300, p.y + 300);
    app.driver.advance(17);
    EXPECT_DOUBLE_EQ(console.consoleWidth(), w);
  }
}

TEST_F(SettingsTest, TheTitleBarNeverLeavesTheStage) {
  ConsoleRun app(1280, 800);
  Tracer& console = app.console();
  const platform::Rect stage{0, 0, 1280, 800};
  auto barOnStage = [&](const char* when) {
    platform::Rect bar = app.onStage(*console.titleBar());
    EXPECT_GE(bar.x, stage.x - 0.5) << when;
    EXPECT_GE(bar.y, stage.y - 0.5) << when;
    EXPECT_LE(bar.right(), stage.right() + 0.5) << when;
    EXPECT_LE(bar.bottom(), stage.bottom() + 0.5) << when;
  };
  // Dragged past each corner: it stops at the edges, and is still grabbed there.
  for (platform::Point to :
       {platform::Point{3000, 3000}, platform::Point{-900, -900}, platform::Point{3000, -900}}) {
    platform::Rect bar = app.onStage(*console.titleBar());
    app.driver.press(bar.x + 20, bar.y + bar.height / 2);
    app.driver.move(to.x, to.y);
    app.driver.advance(17);
    app.driver.release();
    app.driver.advance(17);
    barOnStage("dragged");
  }
  // At the top right corner now; a smaller window pulls it in.
  app.driver.resize(700, 700);
  app.driver.advance(20);
  platform::Rect bar = app.onStage(*console.titleBar());
  EXPECT_LE(bar.right(), 700.5);
  EXPECT_GE(bar.x, -0.5);
  EXPECT_GE(bar.y, -0.5);

  // Wherever it was left, Show Debugger brings it back into view.
  app.driver.resize(1280, 800);
  console.setPosition(-5000, 5000);
  app.driver.click(*app.rowLabelled("Show Debugger")->button);
  app.driver.advance(20);
  barOnStage("shown again");
  EXPECT_EQ(app.driver.rgb(static_cast<int>(app.onStage(*console.titleBar()).x + 20),
                           static_cast<int>(app.onStage(*console.titleBar()).y + 9)),
            0x0099ffu);
}
