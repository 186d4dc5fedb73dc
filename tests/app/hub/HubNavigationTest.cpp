// The one-tool-at-a-time switch as the user works it: the home buttons, Home, the web
// links and a catalog change while the Mixer/Recorder is open or closed.

#include <string>

#include "HubFixture.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/DocClassBase.h"
#include "objects/Alert.h"
#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/core/Ref.h"
#include "platform/display/Stage.h"

using hub_test::HubTest;
using hub_test::Started;
using platform::make;
using platform::Ref;

namespace {

enum Button { kComputerRoom, kMixer, kTranscriber, kWebsite, kBrivvle };

// Tools that stand in for the real ones: they count their ends.
struct Ends {
  int mixers = 0, transcribers = 0, rooms = 0;
};
Ends ends;

class FakeRoot : public DocClassBase {
 public:
  FakeRoot(platform::Stage& stage, int* destroyed) : DocClassBase(&stage), destroyed_(destroyed) {}
  void destroy() override {
    ++*destroyed_;
    DocClassBase::destroy();
  }

 private:
  int* destroyed_;
};

class FakeRoom : public KVClip {
 public:
  FakeRoom() {
    graphics().beginFill(0x336699);
    graphics().drawRect(0, 0, 400, 300);
    graphics().endFill();
  }
  void destroy() override {
    ++ends.rooms;
    KVClip::destroy();
  }
};

class ToolHub : public kvApp::DocClassAndroid {
 public:
  using DocClassAndroid::DocClassAndroid;

 protected:
  Ref<KVClip> makeComputerRoom() override { return make<FakeRoom>(); }
  Ref<DocClassBase> makeLoopMixer(platform::Stage& s) override {
    return make<FakeRoot>(s, &ends.mixers);
  }
  Ref<DocClassBase> makeTranscriber(platform::Stage& s) override {
    return make<FakeRoot>(s, &ends.transcribers);
  }
};

template <class App>
void press(App& app, Button b) {
  auto buttons = app.hub->homeButtons();
  ASSERT_EQ(buttons.size(), 5u);
  app.driver.click(*buttons[b]);
  app.driver.advance(20);
}

class HubNavigation : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    ends = {};
  }
};

}  // namespace

TEST_F(HubNavigation, HomeOnTheHomeScreenBuildsItAgainAndSaysKelvor) {
  Started app(1280, 800);
  Ref<KVClip> before = app.hub->homeScreenHolder();
  app.hub->showBarText("Something else");
  app.driver.click(*app.hub->btnHome());
  app.driver.advance(20);
  ASSERT_NE(app.hub->homeScreenHolder(), nullptr);
  EXPECT_NE(app.hub->homeScreenHolder(), before.get());
  EXPECT_EQ(before->parent(), nullptr) << "the old home screen left the hub";
  EXPECT_EQ(app.hub->homeButtons().size(), 5u);
  EXPECT_EQ(app.hub->tfBar()->text(), "Kelvor");
  // Still laid out and working: the rebuilt Computer Room button opens it.
  press(app, kComputerRoom);
  EXPECT_EQ(app.hub->homeScreenHolder(), nullptr);
}

TEST_F(HubNavigation, OpeningAToolTearsDownTheHomeScreenAndHomeBringsItBack) {
  struct Case {
    Button button;
    const char* title;  // the Mixer/Recorder keeps the title until a song plays
  };
  for (Case c : {Case{kComputerRoom, "Computer Room"}, Case{kMixer, "Kelvor"},
                 Case{kTranscriber, "Transcriber"}}) {
    SCOPED_TRACE(c.title);
    Started app(1280, 800);
    const std::uint32_t card = app.driver.rgb(30, 400);  // the first card, left of its icon
    press(app, c.button);
    EXPECT_EQ(app.hub->homeScreenHolder(), nullptr);
    EXPECT_TRUE(app.hub->homeButtons().empty());
    EXPECT_EQ(app.hub->tfBar()->text(), c.title);
    // Where the first card was, the tool (or the bare stage) shows now.
    EXPECT_NE(app.driver.rgb(30, 400), card);

    // Without a server the Mixer/Recorder says its catalog did not load; the person
    // dismisses that first.
    app.driver.advance(20);
    for (int i = app.driver.stage().numChildren() - 1; i >= 0; --i)
      if (auto* a = dynamic_cast<Alert*>(app.driver.stage().getChildAt(i)); a && !a->closed())
        app.driver.click(app.driver.stage().stageWidth() / 2.0, 5);
    app.driver.click(*app.hub->btnHome());
    app.driver.advance(20);
    EXPECT_EQ(app.hub->homeButtons().size(), 5u);
    EXPECT_EQ(app.hub->tfBar()->text(), "Kelvor");
  }
}

TEST_F(HubNavigation, ToolsOpenInTheirPlacesAndHomeEndsThem) {
  Started<ToolHub> app(1280, 800);
  platform::Stage& stage = app.driver.stage();
  const int bar = kvApp::DocClass::topNavHeight;

  press(app, kMixer);
  DocClassBase* mixer = app.hub->mcLoopMixer();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->parent(), &stage);
  EXPECT_GT(stage.getChildIndex(mixer), stage.getChildIndex(app.hub)) << "above the hub";
  EXPECT_DOUBLE_EQ(mixer->y(), bar);
  app.driver.click(*app.hub->btnHome());
  EXPECT_EQ(ends.mixers, 1);
  EXPECT_EQ(app.hub->mcLoopMixer(), nullptr);
  EXPECT_EQ(stage.numChildren(), 1) << "only the hub is left on the stage";

  press(app, kTranscriber);
  ASSERT_NE(app.hub->mcTranscriber(), nullptr);
  EXPECT_DOUBLE_EQ(app.hub->mcTranscriber()->y(), bar);
  app.driver.click(*app.hub->btnHome());
  EXPECT_EQ(ends.transcribers, 1);

  // The Computer Room lives in the hub, fitted and centred in the area below the bar.
  press(app, kComputerRoom);
  Ref<KVClip> room = app.hub->mcComputerRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->parent(), app.hub);
  platform::Rect r = room->getBounds(&stage);
  EXPECT_NEAR(r.height, 800 - bar, 0.5);
  EXPECT_NEAR(r.x + r.width / 2, 640, 1);
  EXPECT_NEAR(r.y + r.height / 2, bar + (800 - bar) / 2.0, 1);
  app.driver.resize(1000, 1000);
  app.driver.advance(20);
  r = room->getBounds(&stage);
  EXPECT_NEAR(r.width, 1000, 0.5);
  // Closed before its late re-layout is due: nothing runs on what is gone.
  app.driver.click(*app.hub->btnHome());
  EXPECT_EQ(ends.rooms, 1);
  EXPECT_EQ(room->parent(), nullptr);
  EXPECT_EQ(ends.mixers + ends.transcribers, 2) << "no tool ended twice";
}

TEST_F(HubNavigation, ComputerRoomIsLaidOutAgainJustAfterItOpens) {
  Started<ToolHub> app(1280, 800);
  auto buttons = app.hub->homeButtons();
  app.driver.click(*buttons[kComputerRoom]);
  KVClip* room = app.hub->mcComputerRoom();
  ASSERT_NE(room, nullptr);
  // The room grows after it opened (as it does once it has measured itself); the second
  // layout 20 ms later fits it again.
  room->setScaleX(room->scaleX() * 2);
  app.driver.advance(10);
  EXPECT_GT(room->getBounds(&app.driver.stage()).width, 1280);
  app.driver.advance(15);
  EXPECT_NEAR(room->getBounds(&app.driver.stage()).width, 1280, 0.5);
}

TEST_F(HubNavigation, WebButtonsOpenTheirAddressesAndLeaveTheHomeScreen) {
  {
    Started app(1280, 800);
    press(app, kWebsite);
    press(app, kBrivvle);
    EXPECT_EQ(
        app.driver.device().opened(),
        (std::vector<std::string>{"http://127.0.0.1:8080/", "http://127.0.0.1:8080/brivvle/"}));
    EXPECT_EQ(app.hub->homeButtons().size(), 5u);
  }
  AppSettings::setWebsiteURL("https://kelvor.example/");
  AppSettings::setBrivvleURL("https://brivvle.example/start");
  Started app(1280, 800);
  press(app, kWebsite);
  press(app, kBrivvle);
  EXPECT_EQ(app.driver.device().opened(),
            (std::vector<std::string>{"https://kelvor.example/", "https://brivvle.example/start"}));
}

TEST_F(HubNavigation, CatalogChangeRebuildsAnOpenMixerAtItsDepthAndOnlyStoresOtherwise) {
  Started<ToolHub> app(1280, 800);
  platform::Stage& stage = app.driver.stage();

  app.hub->setLoopMixerStoredXMLURL("http://a.example/one.xml");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::loopMixerXMLURL), "http://a.example/one.xml");
  EXPECT_EQ(app.hub->mcLoopMixer(), nullptr) << "a closed mixer is not opened";
  EXPECT_EQ(app.hub->homeButtons().size(), 5u);

  press(app, kMixer);
  Ref<DocClassBase> old = app.hub->mcLoopMixer();
  const int depth = stage.getChildIndex(old.get());
  // The settings screen the change comes from lies above the mixer.
  auto overlay = make<platform::Container>();
  stage.addChild(overlay);

  app.hub->setLoopMixerStoredXMLURL("http://b.example/two.xml");
  EXPECT_EQ(Utils::getStoredValue(StoredKeys::loopMixerXMLURL), "http://b.example/two.xml");
  EXPECT_EQ(ends.mixers, 1);
  EXPECT_EQ(old->parent(), nullptr);
  DocClassBase* fresh = app.hub->mcLoopMixer();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old.get());
  EXPECT_EQ(stage.getChildIndex(fresh), depth);
  EXPECT_EQ(stage.getChildIndex(overlay.get()), stage.numChildren() - 1);
  EXPECT_DOUBLE_EQ(fresh->y(), kvApp::DocClass::topNavHeight);
  int mixersOnStage = 0;
  for (const auto& child : stage.children())
    if (dynamic_cast<FakeRoot*>(child.get())) ++mixersOnStage;
  EXPECT_EQ(mixersOnStage, 1);
  stage.removeChild(overlay.get());
}

namespace {
// The message of the alert on top of the stage, or "" when none shows.
std::string alertText(platform::Stage& stage) {
  for (int i = stage.numChildren() - 1; i >= 0; --i)
    if (auto* a = dynamic_cast<Alert*>(stage.getChildAt(i)); a && !a->closed() && a->tf())
      return a->tf()->text();
  return "";
}
}  // namespace

TEST_F(HubNavigation, WhatTheDeviceCannotDoIsShownWithWhatTheUserCanDoInstead) {
  // No browser: the address is shown, to be opened by hand.
  {
    Started app(1280, 800);
    app.driver.device().setOpenFailure("no browser was found to open it");
    press(app, kWebsite);
    std::string shown = alertText(app.driver.stage());
    EXPECT_NE(shown.find("http://127.0.0.1:8080/"), std::string::npos) << shown;
    EXPECT_NE(shown.find("no browser was found"), std::string::npos) << shown;
    app.driver.click(app.driver.stage().stageWidth() / 2, 100);  // it goes on a click
    app.driver.advance(20);
    EXPECT_EQ(alertText(app.driver.stage()), "");
    EXPECT_EQ(app.hub->homeButtons().size(), 5u);
  }
  // No sound device: said once, naming the reason.
  platform::HeadlessAudio::setOutputFailure("no sound card");
  Started app(1280, 800);
  app.driver.advance(20);
  EXPECT_NE(alertText(app.driver.stage()).find("no sound card"), std::string::npos);
}
