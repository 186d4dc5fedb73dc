// The privacy notice: over the home screen until OK on a new install, deaf to clicks
// elsewhere, remembered across runs of the program, and shown again from the settings
// screen whenever the user asks.

#include <string>

#include "SettingsFixture.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "assets/KVEvent.h"

using settings_test::AppRun;
using settings_test::SettingsTest;

TEST_F(SettingsTest, NewInstallShowsTheNoticeUntilOkAndNeverAgain) {
  {
    AppRun app(1280, 800);
    auto* notice = app.notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(app.notices().size(), 1u);
    EXPECT_EQ(app.topOfStage(), notice);
    EXPECT_TRUE(notice->scrolling());
    // Built during start-up: full-size fonts.
    EXPECT_EQ(notice->btn()->label()->defaultTextFormat().size, 20);
    EXPECT_EQ(notice->btn()->label()->text(), "OK");

    // The dimmed backdrop, the box, the text and the top bar's buttons under it: nothing
    // closes it, nothing reaches the app under it.
    const platform::Point text = app.driver.centreOf(*notice->scrollArea());
    for (platform::Point p : {platform::Point{20, 780}, platform::Point{1260, 400}, text,
                              app.driver.centreOf(*app.hub->btnSettings())}) {
      app.driver.click(p.x, p.y);
      app.driver.advance(20);
      EXPECT_EQ(app.notice(), notice) << p.x << "," << p.y;
    }
    EXPECT_FALSE(SettingsScreen::instance().shown()) << "Settings was under the backdrop";
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::privacyPolicyShown), "");
    // The program ends without OK.
  }
  {
    AppRun app(1280, 800);
    ASSERT_NE(app.notice(), nullptr) << "not accepted: asked again";
    int completes = 0;
    platform::Subscription sub =
        app.notice()->on(KVEvent::COMPLETE, [&](platform::Event&) { ++completes; });
    app.acceptNotice();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(app.notice(), nullptr);
    EXPECT_EQ(Utils::getStoredValue(StoredKeys::privacyPolicyShown), "1");
    // Gone for good: the home screen answers again.
    app.openSettings();
    EXPECT_TRUE(SettingsScreen::instance().shown());
  }
  AppRun app(1920, 1080);
  EXPECT_EQ(app.notice(), nullptr);
}

TEST_F(SettingsTest, TheSettingsScreenShowsTheSameNoticeAgainOnTopOfItself) {
  // What a notice shows: its text size, its OK's label size and its box.
  struct Look {
    double text, ok;
    platform::Rect box;
  };
  auto lookOf = [](AppRun& app, kvApp::PrivacyPolicyAlert& n) {
    return Look{*n.scrollArea()->mcTextField()->getTextFormat().size,
                *n.btn()->label()->defaultTextFormat().size,
                n.box()->getBounds(&app.driver.stage())};
  };
  // A fresh install, on a stage where the scale is not 1 (so that any size converted once
  // too often shows).
  AppRun app(1920, 1080);
  ASSERT_NE(app.notice(), nullptr);
  const Look atStart = lookOf(app, *app.notice());
  EXPECT_EQ(atStart.text, 36);
  EXPECT_EQ(atStart.ok, atStart.text) << "OK is labelled at the text's size";
  app.acceptNotice();

  app.openSettings();
  app.driver.click(*app.rowLabelled("View Privacy Policy")->button);
  app.driver.advance(20);
  auto* again = app.notice();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(app.topOfStage(), again);
  const Look later = lookOf(app, *again);
  EXPECT_EQ(later.text, atStart.text);
  EXPECT_EQ(later.ok, atStart.ok);
  EXPECT_DOUBLE_EQ(later.box.width, atStart.box.width);
  EXPECT_DOUBLE_EQ(later.box.height, atStart.box.height);
  // Whatever else opens later keeps the later, halved sizes.
  EXPECT_EQ(Utils::fontSizeConversion(20), 18);

  // OK stores "1" also here, and leaves the settings screen as it was.
  Utils::setStoredValue(StoredKeys::privacyPolicyShown, "");
  app.acceptNotice();
  EXPECT_EQ(app.notice(), nullptr);
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::privacyPolicyShown), "1");
  EXPECT_EQ(app.topOfStage(), &SettingsScreen::instance());
}

TEST_F(SettingsTest, TheNoticeFollowsTheStageAndItsTextScrolls) {
  AppRun app(1280, 800);
  auto* notice = app.notice();
  ASSERT_NE(notice, nullptr);
  app.driver.resize(1600, 1000);
  app.driver.advance(20);
  EXPECT_DOUBLE_EQ(notice->background()->width(), 1600);
  EXPECT_DOUBLE_EQ(notice->background()->height(), 1000);
  EXPECT_DOUBLE_EQ(notice->scrollArea()->width(), 800);
  // OK sits in the box, centred under the text.
  platform::Rect box = notice->box()->getBounds(&app.driver.stage());
  platform::Rect ok = notice->btn()->getBounds(&app.driver.stage());
  EXPECT_NEAR(ok.x + ok.width / 2, box.x + box.width / 2, 1);
  EXPECT_LT(ok.bottom(), box.bottom());

  // A short, wide stage: the text is longer than its area and scrolls inside it.
  app.driver.resize(1600, 500);
  app.driver.advance(20);
  KVClip* content = notice->scrollArea()->mcContent();
  ASSERT_GT(content->height(), notice->scrollArea()->height());
  platform::Point p = app.driver.centreOf(*notice->scrollArea());
  app.driver.wheel(p.x, p.y, -5);
  app.driver.advance(20);
  EXPECT_LT(content->y(), 0);
  EXPECT_EQ(app.notice(), notice);
}
