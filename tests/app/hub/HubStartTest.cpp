// Start-up of the app: scale, fonts, the top bar, the home screen's fit and the console's
// greeting, as a person sees them on stages of different shapes.

#include <map>
#include <string>

#include "HubFixture.h"
#include "Utils.h"
#include "assets/KVEvent.h"
#include "objects/Tracer.h"
#include "platform/display/Stage.h"

using hub_test::HubTest;
using hub_test::Started;

TEST_F(HubTest, ScaleIsTakenOnceFromTheShorterSideAndFontsHalveAfterStartUp) {
  struct Case {
    int width, height;
    double scale;
    int titleSize;  // built during start-up
    int laterSize;  // size 25 asked for once the app runs
  };
  // A portrait stage takes the sizes of the landscape one it turns into.
  for (Case c : {Case{1280, 800, 1.0, 25, 13}, Case{1920, 1080, 1.35, 46, 23},
                 Case{800, 1280, 1.0, 25, 13}, Case{1080, 1600, 1.35, 46, 23}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Started app(c.width, c.height);
    EXPECT_EQ(Utils::scaleMultiplier, c.scale);
    EXPECT_EQ(app.hub->tfBar()->defaultTextFormat().size, c.titleSize);
    EXPECT_EQ(app.hub->btnHome()->label()->defaultTextFormat().size, c.titleSize);
    EXPECT_EQ(Utils::fontSizeConversion(25), c.laterSize);

    // A later size change lays the screen out again but keeps the scale.
    app.driver.resize(c.width, c.height * 2);
    app.driver.advance(20);
    EXPECT_EQ(Utils::scaleMultiplier, c.scale);
  }
}

TEST_F(HubTest, TopBarFollowsTheHomeButtonAndSpansTheStage) {
  int landscapeBar = 0;
  std::map<int, int> barOfShortSide;
  for (auto [w, h] : {std::pair{1280, 800}, {1920, 1080}, {800, 1280}, {1080, 1920}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Started app(w, h);
    auto* hub = app.hub;
    const int bar = kvApp::DocClass::topNavHeight;
    EXPECT_EQ(bar, static_cast<int>(hub->btnHome()->height()) + 20);
    if (w > h) {
      EXPECT_GT(bar, landscapeBar) << "a taller stage has larger buttons and a taller bar";
      landscapeBar = bar;
      barOfShortSide[h] = bar;
    } else {
      EXPECT_EQ(bar, barOfShortSide[w]) << "turned to portrait, the bar keeps its height";
    }

    EXPECT_DOUBLE_EQ(hub->mcTopNavBackground()->height(), bar);
    EXPECT_DOUBLE_EQ(hub->mcTopNavBackground()->width(), w);
    EXPECT_EQ(app.driver.rgb(2, bar - 2), 0xccccccu);
    EXPECT_EQ(app.driver.rgb(w - 2, bar - 2), 0xccccccu);
    EXPECT_EQ(app.driver.rgb(2, bar + 2), 0xffffffu);

    // Home at the right, Settings left of it, 10 apart and 10 below the top.
    auto* home = hub->btnHome();
    auto* settings = hub->btnSettings();
    EXPECT_DOUBLE_EQ(home->x() + home->width(), w - 10);
    EXPECT_DOUBLE_EQ(home->y(), 10);
    EXPECT_DOUBLE_EQ(settings->y(), 10);
    EXPECT_DOUBLE_EQ(settings->x() + settings->width(), home->x() - 10);
    // The title is inset from the left as much as from the top, centred in the bar.
    auto* title = hub->tfBar();
    EXPECT_EQ(title->text(), "Kelvor");
    EXPECT_DOUBLE_EQ(title->x(), (bar - title->height()) / 2);
    EXPECT_DOUBLE_EQ(title->y(), title->x());
    // Bottom to top: background, title, then the buttons.
    EXPECT_EQ(hub->getChildIndex(hub->mcTopNavBackground()) + 1, hub->getChildIndex(title));
    EXPECT_LT(hub->getChildIndex(title), hub->getChildIndex(home));
  }
}

TEST_F(HubTest, HomeScreenFitsWidthOrAThirdOfTheHeightAndIsCentredOnTheWholeStage) {
  struct Case {
    int width, height;
    bool widthLimited;
  };
  for (Case c : {Case{1280, 800, true}, Case{6000, 300, false}, Case{300, 1200, true},
                 Case{800, 1280, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Started app(c.width, c.height);
    platform::Rect r = app.hub->homeScreenHolder()->getBounds(&app.driver.stage());
    if (c.widthLimited) {
      EXPECT_NEAR(r.width, c.width, 0.5);
      EXPECT_LE(r.height, 0.35 * c.height + 0.5);
    } else {
      EXPECT_NEAR(r.height, 0.35 * c.height, 0.5);
      EXPECT_LE(r.width, c.width + 0.5);
    }
    // Centred on the stage, not on the area below the bar.
    EXPECT_NEAR(r.x + r.width / 2, c.width / 2.0, 1);
    EXPECT_NEAR(r.y + r.height / 2, c.height / 2.0, 1);
  }
}

TEST_F(HubTest, HomeButtonsStandInOneRowInOrder) {
  Started app(1280, 800);
  auto buttons = app.hub->homeButtons();
  ASSERT_EQ(buttons.size(), 5u);
  const char* names[] = {"BtnComputerRoom", "BtnMixerRecorder", "BtnTranscriber", "BtnKVWebsite",
                         "BtnBrivvle"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(buttons[i]->name(), names[i]);
    EXPECT_DOUBLE_EQ(buttons[i]->x(), 280.0 * i);
    EXPECT_DOUBLE_EQ(buttons[i]->y(), 0);
    // Each picture is drawn: its card, left of the icon, is not the white stage.
    platform::Point p = buttons[i]->localToGlobal({30, 130});
    EXPECT_NE(app.driver.rgb(static_cast<int>(p.x), static_cast<int>(p.y)), 0xffffffu) << names[i];
  }
}

TEST_F(HubTest, StageSizeChangesLayTheHubOutAgainAndRaiseKvResize) {
  Started app(1280, 800);
  int resizes = 0;
  platform::Subscription sub = app.hub->on(KVEvent::RESIZE, [&](platform::Event&) { ++resizes; });
  app.driver.resize(1600, 1000);
  app.driver.advance(20);
  EXPECT_EQ(resizes, 1);
  EXPECT_DOUBLE_EQ(app.hub->mcTopNavBackground()->width(), 1600);
  EXPECT_DOUBLE_EQ(app.hub->btnHome()->x() + app.hub->btnHome()->width(), 1590);
  platform::Rect r = app.hub->homeScreenHolder()->getBounds(&app.driver.stage());
  EXPECT_NEAR(r.width, 1600, 0.5);
  EXPECT_NEAR(r.y + r.height / 2, 500, 1);
  EXPECT_EQ(app.driver.rgb(1598, 2), 0xccccccu);
}

TEST_F(HubTest, ConsoleGreetsNewestFirstAndStaysHiddenInTheHub) {
  Started app(1280, 800);
  Tracer& console = Tracer::instance();
  EXPECT_EQ(console.logText(), "Kelvor v" + Utils::appVersion() + "\nhello kv app user!!\n");
  EXPECT_EQ(console.parent(), app.hub);
  EXPECT_FALSE(console.visible());
}

TEST_F(HubTest, TheBarTitleShrinksThenIsCutToEndLeftOfTheButtons) {
  auto titleEnd = [](kvApp::DocClass& hub) { return hub.tfBar()->x() + hub.tfBar()->width(); };
  auto sizeOf = [](kvApp::DocClass& hub) { return *hub.tfBar()->getTextFormat().size; };
  {
    // Portrait: sized from the width, the title has room at full size.
    Started app(800, 1280);
    app.hub->showBarText("Computer Room");
    EXPECT_EQ(app.hub->tfBar()->text(), "Computer Room");
    EXPECT_EQ(sizeOf(*app.hub), 25);
    EXPECT_LE(titleEnd(*app.hub), app.hub->btnSettings()->x() - 10);
  }
  Started app(1920, 1080);
  auto& hub = *app.hub;
  hub.showBarText("Computer Room");
  struct Case {
    int width;
    bool whole;  // the whole title shows (else it ends in an ellipsis)
  };
  for (Case c : {Case{1920, true}, Case{640, true}, Case{420, false}, Case{1920, true}}) {
    SCOPED_TRACE(c.width);
    app.driver.resize(c.width, 1080);
    app.driver.advance(20);
    EXPECT_LE(titleEnd(hub), hub.btnSettings()->x() - 10) << hub.tfBar()->text();
    EXPECT_EQ(hub.barText(), "Computer Room");
    const std::string shown = hub.tfBar()->text();
    if (c.whole) {
      EXPECT_EQ(shown, "Computer Room");
      if (c.width == 1920)
        EXPECT_EQ(sizeOf(hub), 46);
      else
        EXPECT_LT(sizeOf(hub), 46) << "smaller to fit";
    } else {
      EXPECT_EQ(sizeOf(hub), kvApp::DocClass::kMinBarFontSize) << "no smaller than readable";
      ASSERT_GE(shown.size(), 3u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "\xe2\x80\xa6") << shown;
    }
    // Centred in the bar at whatever size.
    EXPECT_NEAR(hub.tfBar()->y() + hub.tfBar()->height() / 2, kvApp::DocClass::topNavHeight / 2.0,
                0.5);
  }
}
