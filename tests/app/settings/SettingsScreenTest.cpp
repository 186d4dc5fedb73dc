// The settings screen as a person works it: what a new install shows, switches stored at
// once, the latency field stored only on CLOSE, a second start, and the layout on stages
// of many widths.

#include <algorithm>
#include <string>

#include "SettingsFixture.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/SettingsXMLPicker.h"
#include "objects/SettingsRecord.h"
#include "platform/core/Ref.h"

using platform::make;
using platform::Ref;
using settings_test::AppRun;
using settings_test::SettingsTest;

namespace {

constexpr unsigned kKeyA = 65;

// What the face of a switch shows: the green of "on" or the grey of "off". Sampled just
// inside the left edge, where the label never is.
std::uint32_t switchFace(AppRun& app, const KVButton& b) {
  platform::Rect r = b.getBounds(&app.driver.stage());
  return app.driver.rgb(static_cast<int>(r.x + 6), static_cast<int>(r.y + r.height / 2));
}

constexpr std::uint32_t kOn = 0x00cc00;
constexpr std::uint32_t kOff = 0xaaaaaa;

// A custom row: a band of its own height across the stage, counting its closes.
class BandRecord : public SettingsRecord {
 public:
  int closes = 0;
  void doClose() override { ++closes; }

 protected:
  void layout() override {
    graphics().clear();
    graphics().beginFill(0x3366cc);
    graphics().drawRect(0, 0, width(), 60);
    graphics().endFill();
  }
};

}  // namespace

TEST_F(SettingsTest, FreshInstallWritesTheDefaultsAndTheSwitchesShowThem) {
  AppRun app(1280, 800);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift), "1");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift2), "1");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "10");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::randomizeLoopMixer), "");

  // Built at start-up, not shown until asked for.
  EXPECT_FALSE(app.screen().shown());
  app.acceptNotice();
  app.openSettings();
  ASSERT_EQ(app.topOfStage(), &app.screen());

  const char* labels[] = {"Show Debugger", "View Privacy Policy", "Randomize Loop Mixer",
                          "Disable Pitch Shift"};
  const auto& rows = app.screen().rows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].description->text(), "Kelvor App v" + Utils::appVersion());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i + 1].button->label()->text(), labels[i]);
  EXPECT_EQ(rows[5].varName, StoredKeys::latency);
  EXPECT_EQ(rows[5].action->label()->text(), "Measure latency");
  EXPECT_EQ(rows[6].button->label()->text(), "Allow the microphone");
  EXPECT_NE(dynamic_cast<loopMixer::SettingsXMLPicker*>(rows[7].mc.get()), nullptr)
      << "the catalog picker comes last";

  auto* randomize = app.rowLabelled("Randomize Loop Mixer")->button.get();
  auto* pitch = app.rowLabelled("Disable Pitch Shift")->button.get();
  EXPECT_FALSE(randomize->isDown);
  EXPECT_TRUE(pitch->isDown);
  EXPECT_EQ(switchFace(app, *randomize), kOff);
  EXPECT_EQ(switchFace(app, *pitch), kOn);
  EXPECT_EQ(app.latencyField()->text(), "10");
  // Small: twice as wide as high, and the text in the field's own colour.
  EXPECT_DOUBLE_EQ(app.latencyField()->width(), 2 * app.latencyField()->height());
  EXPECT_EQ(app.latencyField()->textColor(), 0x222222u);
}

TEST_F(SettingsTest, OnlyAStoredOneShowsASwitchOn) {
  for (const char* stored : {"1", "0", "", "true", " 1", "11"}) {
    SCOPED_TRACE(std::string("stored \"") + stored + "\"");
    Utils::setStoredValue(StoredKeys::randomizeLoopMixer, stored);
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
    AppRun app(1280, 800);
    app.openSettings();
    auto* randomize = app.rowLabelled("Randomize Loop Mixer")->button.get();
    EXPECT_EQ(randomize->isDown, std::string(stored) == "1");
    EXPECT_EQ(switchFace(app, *randomize), std::string(stored) == "1" ? kOn : kOff);
  }
}

TEST_F(SettingsTest, EachSwitchClickStoresEverySwitchAtOnce) {
  AppRun app(1280, 800);
  app.acceptNotice();
  app.openSettings();
  // Changed behind the screen's back: the next click of any switch writes its state again.
  Utils::setStoredValue(StoredKeys::disablePitchShift, "0");

  auto* randomize = app.rowLabelled("Randomize Loop Mixer")->button.get();
  app.driver.press(app.driver.centreOf(*randomize).x, app.driver.centreOf(*randomize).y);
  // Stored on the press already, not on CLOSE.
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::randomizeLoopMixer), "1");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift), "1");
  app.driver.release();
  app.driver.advance(20);
  EXPECT_EQ(switchFace(app, *randomize), kOn);

  auto* pitch = app.rowLabelled("Disable Pitch Shift")->button.get();
  app.driver.click(*pitch);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift), "0");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::randomizeLoopMixer), "1");
  // Plain buttons are no switches: they store nothing.
  Utils::setStoredValue(StoredKeys::randomizeLoopMixer, "x");
  app.driver.click(*app.rowLabelled("View Privacy Policy")->button);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::randomizeLoopMixer), "x");
}

TEST_F(SettingsTest, LatencyIsStoredAsTypedOnlyWhenTheScreenCloses) {
  {
    AppRun app(1280, 800);
    app.acceptNotice();
    app.openSettings();
    app.driver.click(*app.latencyField());
    app.driver.key(kKeyA, false, true);
    app.driver.type("250");
    EXPECT_EQ(app.latencyField()->text(), "250");
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "10");
    // The app ends without CLOSE.
  }
  {
    AppRun app(1280, 800);
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), "10");
    app.openSettings();
    EXPECT_EQ(app.latencyField()->text(), "10");
    // Any text at all is kept as typed; the mixer decides what to make of it.
    app.driver.click(*app.latencyField());
    app.driver.key(kKeyA, false, true);
    app.driver.type(" 35 ms");
    app.closeSettings();
    EXPECT_FALSE(app.screen().shown());
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), " 35 ms");
    EXPECT_EQ(app.driver.stage().focus(), nullptr) << "a closed screen keeps no keyboard";

    // Showing it again rebuilds nothing: the field and the switches are as they were.
    app.openSettings();
    EXPECT_EQ(app.latencyField()->text(), " 35 ms");
    EXPECT_EQ(app.topOfStage(), &app.screen());
  }
  AppRun app(1280, 800);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::latency), " 35 ms");
}

TEST_F(SettingsTest, ASecondStartKeepsTheUsersChoicesInsteadOfTheDefaults) {
  {
    AppRun app(1280, 800);
    app.acceptNotice();
    app.openSettings();
    app.driver.click(*app.rowLabelled("Disable Pitch Shift")->button);
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift), "0");
  }
  AppRun app(1920, 1080);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift), "0");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift2), "1");
  app.openSettings();
  auto* pitch = app.rowLabelled("Disable Pitch Shift")->button.get();
  EXPECT_FALSE(pitch->isDown);
  EXPECT_EQ(switchFace(app, *pitch), kOff);
}

TEST_F(SettingsTest, ALostMarkerKeyAppliesThePitchDefaultAgain) {
  // Either key missing (a damaged store) counts as a new install for this default.
  struct Case {
    const char* pitch;
    const char* marker;
    const char* expected;
  };
  for (Case c : {Case{"0", "", "1"}, Case{"", "1", "1"}, Case{"0", "1", "0"}}) {
    SCOPED_TRACE(std::string(c.pitch) + "/" + c.marker);
    Utils::setStoredValue(StoredKeys::disablePitchShift, c.pitch);
    Utils::setStoredValue(StoredKeys::disablePitchShift2, c.marker);
    AppRun app(1280, 800);
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift), c.expected);
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::disablePitchShift2), "1");
  }
}

TEST_F(SettingsTest, DescriptionsNeverRunUnderCloseAtAnyStageWidth) {
  for (int height : {800, 1080}) {
    Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
    AppRun app(1280, height);
    app.openSettings();
    for (int width : {320, 480, 640, 800, 1024, 1280, 1920, 2560, 3840}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
      app.driver.resize(width, height);
      app.driver.advance(20);
      auto& stage = app.driver.stage();
      ui::UIButton* close = app.screen().btnClose();
      EXPECT_DOUBLE_EQ(close->x() + close->width(), width - 20);
      EXPECT_DOUBLE_EQ(close->y(), 10);
      // The backdrop and the scroll area follow the stage.
      EXPECT_DOUBLE_EQ(app.screen().background()->width(), width);
      EXPECT_DOUBLE_EQ(app.screen().scrollContainer()->height(), height);
      double previousBottom = 0;
      for (const auto& r : app.screen().rows()) {
        // Rows in the holder's units (the list is not scrolled: the same as the stage's).
        platform::DisplayObject* first = r.inputText.get();
        if (r.button) first = r.button.get();
        if (r.mc) first = r.mc.get();
        double top = first ? first->y() : r.description->y();
        double bottom = first ? top + first->height() : top;
        EXPECT_GE(top, previousBottom + 20 - 1e-9) << "rows stand 20 apart";
        if (r.description) {
          platform::Rect d = r.description->getBounds(&stage);
          EXPECT_LE(d.right(), close->x() - 20 + 1e-9) << r.description->text();
          EXPECT_GE(d.x + platform::TextField::kGutter, 20) << "its text starts at the margin";
          EXPECT_LE(r.description->textWidth(), d.width) << "its words wrap inside it";
          bottom = std::max(bottom, r.description->y() + r.description->height());
        }
        previousBottom = bottom;
      }
    }
  }
}

TEST_F(SettingsTest, DescriptionsStandBesideTheirControlsWhereThereIsRoom) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  AppRun app(1280, 800);
  app.openSettings();
  auto& stage = app.driver.stage();
  const auto* row = app.rowLabelled("Disable Pitch Shift");
  // The parts follow each other from the margin, the switch's width and a gap apart.
  EXPECT_DOUBLE_EQ(row->description->x(), 20 + row->button->width() + 20);
  EXPECT_DOUBLE_EQ(row->description->y(), row->button->y());
  platform::Rect f = app.latencyField()->getBounds(&stage);
  const auto& latency = app.screen().rows()[5];
  // The field, its measure button, then the description.
  EXPECT_DOUBLE_EQ(latency.action->x(), 20 + f.width + 20);
  EXPECT_DOUBLE_EQ(latency.action->y(), app.latencyField()->y());
  EXPECT_DOUBLE_EQ(latency.description->x(), 20 + f.width + 20 + latency.action->width() + 20);
  EXPECT_DOUBLE_EQ(latency.description->getBounds(&stage).right(),
                   app.screen().btnClose()->x() - 20);
}

TEST_F(SettingsTest, ACustomRowSpansTheStageAndHearsTheClose) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  AppRun app(1280, 800);
  auto band = make<BandRecord>();
  app.screen().addRecord(band);
  app.openSettings();
  const auto& rows = app.screen().rows();
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(rows.back().mc.get(), band.get());
  const auto& before = rows[rows.size() - 2];
  ASSERT_TRUE(before.mc) << "the app's last row is a record too";
  EXPECT_DOUBLE_EQ(band->y(), before.mc->y() + before.mc->height() + 20);
  EXPECT_DOUBLE_EQ(band->width(), 1280);
  // The band is the list's end: scrolled to the bottom, it is on the stage.
  app.driver.wheel(640, 400, -1000);
  app.driver.advance(20);
  platform::Point p = app.driver.centreOf(*band);
  ASSERT_LT(p.y, 800);
  EXPECT_EQ(app.driver.rgb(1270, static_cast<int>(p.y)), 0x3366ccu);

  app.driver.resize(1000, 800);
  app.driver.advance(20);
  EXPECT_DOUBLE_EQ(band->width(), 1000);
  app.closeSettings();
  EXPECT_EQ(band->closes, 1);
}

TEST_F(SettingsTest, ShowingAgainBringsTheScreenBackToTheTop) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  AppRun app(1280, 800);
  app.openSettings();
  auto cover = Utils::fill("ff00ff");
  app.driver.stage().addChild(cover);
  app.screen().show();
  EXPECT_EQ(app.topOfStage(), &app.screen());
  int count = 0;
  for (const auto& c : app.driver.stage().children()) count += c.get() == &app.screen();
  EXPECT_EQ(count, 1);
}

TEST_F(SettingsTest, ALongListScrollsUnderAFixedClose) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  AppRun app(1280, 800);
  app.openSettings();
  // A lower window later: the sizes stay those of the start.
  app.driver.resize(1280, 400);
  app.driver.advance(20);
  auto& stage = app.driver.stage();
  KVTextField* field = app.latencyField();
  const double before = field->getBounds(&stage).y;
  const double closeTop = app.screen().btnClose()->getBounds(&stage).y;
  ASSERT_GT(before + field->height(), 400) << "the list is taller than this stage";
  app.driver.wheel(640, 300, -30);
  app.driver.advance(20);
  const double after = field->getBounds(&stage).y;
  EXPECT_LT(after, before);
  EXPECT_LE(after + field->height(), 400);
  EXPECT_DOUBLE_EQ(app.screen().btnClose()->getBounds(&stage).y, closeTop) << "CLOSE stays";
}

TEST_F(SettingsTest, EveryRowStartsOnTheMarginWhetherItsSwitchIsOnOrOff) {
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "1");
  for (auto [w, h] : {std::pair{1280, 800}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    AppRun app(w, h);
    app.openSettings();
    auto& d = app.driver;
    // The leftmost pixel of a row that is not the black backdrop, looking across its height.
    auto leftEdge = [&](const SettingsScreen::Row& r) {
      platform::DisplayObject* first = r.button
                                           ? static_cast<platform::DisplayObject*>(r.button.get())
                                       : r.inputText ? r.inputText.get()
                                                     : r.description.get();
      platform::Rect b = first->getBounds(&d.stage());
      for (int x = 0; x < 80; ++x)
        for (int y = static_cast<int>(b.y); y < static_cast<int>(b.bottom()); ++y)
          if (d.rgb(x, y) != 0x000000u) return x;
      return -1;
    };
    // The drawn parts (buttons, whether up or down, and the latency field) start on the same
    // column; the version line's text starts there too, give or take its first letter's
    // own side bearing.
    auto expectAligned = [&](const char* when) {
      const auto& rows = app.screen().rows();
      ASSERT_EQ(rows.size(), 8u);
      std::vector<int> drawn;
      for (const auto& r : rows)
        if (r.button || r.inputText) drawn.push_back(leftEdge(r));
      for (int e : drawn)
        EXPECT_EQ(e, drawn.front()) << when << ": " << ::testing::PrintToString(drawn);
      EXPECT_NEAR(drawn.front(), 20, 1) << when;
      const int text = leftEdge(rows.front());
      EXPECT_GE(text, drawn.front() - 1) << when;
      EXPECT_LE(text, drawn.front() + 3) << when;
    };
    auto* randomize = app.rowLabelled("Randomize Loop Mixer")->button.get();
    auto* pitch = app.rowLabelled("Disable Pitch Shift")->button.get();
    ASSERT_NE(randomize->isDown, pitch->isDown) << "one switch on, one off";
    expectAligned("as found");
    const bool randomizeWas = randomize->isDown;
    d.click(*randomize);
    d.click(*pitch);
    d.advance(20);
    ASSERT_NE(randomize->isDown, randomizeWas);
    expectAligned("both switches flipped");
  }
}
