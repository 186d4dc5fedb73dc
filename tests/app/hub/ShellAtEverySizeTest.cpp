// The shell at the usual stage sizes and at the smallest window the program allows: the
// home screen, the Computer Room, the settings screen and the privacy notice opened again
// from it. Nothing runs into anything else, everything stays on the stage and no text is
// smaller than the readable size. With $KV_SHOTS_DIR set, each view is written there as
// SIZE-VIEW.png for looking at.

#include <cstdlib>
#include <string>

#include "HubFixture.h"
#include "ProgramOptions.h"
#include "ShellViews.h"
#include "applications/kvApp/PrivacyPolicyAlert.h"
#include "objects/SettingsScreen.h"
#include "synth/Synthesizer.h"

using hub_test::HubTest;
using hub_test::inside;
using hub_test::onStage;
using hub_test::smallestArtText;
using hub_test::smallestFieldText;
using hub_test::stageScaleOf;
using hub_test::Started;

namespace {

struct Size {
  int w, h;
  std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

void shoot(platform::testing::Driver& d, const Size& z, const std::string& view) {
  const char* dir = std::getenv("KV_SHOTS_DIR");
  if (!dir || !*dir) return;
  EXPECT_TRUE(d.writePng(std::string(dir) + "/" + z.name() + "-" + view + ".png")) << view;
}

// The top bar: its title ends left of the first button, the buttons lie on the stage.
void expectBarClear(kvApp::DocClass& hub, const platform::Rect& stage) {
  platform::Rect title = onStage(*hub.tfBar());
  platform::Rect settings = onStage(*hub.btnSettings());
  EXPECT_LE(title.right(), settings.x) << "\"" << hub.tfBar()->text() << "\" under Settings";
  EXPECT_GE(title.x, 0);
  EXPECT_TRUE(inside(settings, stage));
  EXPECT_TRUE(inside(onStage(*hub.btnHome()), stage));
}

}  // namespace

TEST_F(HubTest, EveryViewFitsAndStaysReadableAtEverySize) {
  const Size sizes[] = {{1280, 800},
                        {1920, 1080},
                        {800, 1280},
                        {ProgramOptions::kMinWidth, ProgramOptions::kMinHeight}};
  // Text is drawn at whole pixels: a size that rounds to the readable one is readable.
  const double readable = ProgramOptions::kReadableTextPx - 0.5;
  for (const Size& z : sizes) {
    SCOPED_TRACE(z.name());
    Started app(z.w, z.h);
    auto& d = app.driver;
    auto* hub = app.hub;
    const platform::Rect stage{0, 0, double(z.w), double(z.h)};

    // Home.
    expectBarClear(*hub, stage);
    auto buttons = hub->homeButtons();
    ASSERT_EQ(buttons.size(), 5u);
    for (auto* b : buttons) EXPECT_TRUE(inside(onStage(*b), stage)) << b->name();
    EXPECT_GE(smallestFieldText(*hub), readable) << "home";
    EXPECT_GE(smallestArtText("BtnKVWebsite") * stageScaleOf(*buttons[3]), readable)
        << "the home cards' labels";
    shoot(d, z, "home");

    // The Computer Room, below the bar.
    d.click(*buttons[0]);
    d.advance(30);
    auto* room = hub->mcComputerRoom();
    ASSERT_NE(room, nullptr);
    expectBarClear(*hub, stage);
    EXPECT_TRUE(inside(onStage(*room), {0, double(kvApp::DocClass::topNavHeight), stage.width,
                                        stage.height - kvApp::DocClass::topNavHeight}));
    EXPECT_GE(smallestFieldText(*hub), readable) << "Computer Room";
    // The panel's own legends are drawn in its art; what does not fit at a readable size
    // scrolls rather than shrinks.
    auto* synth = dynamic_cast<synth::Synthesizer*>(room);
    ASSERT_NE(synth, nullptr);
    ASSERT_NE(synth->screen(), nullptr);
    const double legends =
        smallestArtText(synth->screen()->symbolName()) * stageScaleOf(*synth->screen());
    RecordProperty("legends-" + z.name(), std::to_string(legends));
    EXPECT_GE(legends, readable) << "the Computer Room's legends";
    shoot(d, z, "computer-room");
    if (auto* pane = synth->viewport()) {
      pane->setHorizontalScrollPosition(pane->maxHorizontalScrollPosition());
      pane->setVerticalScrollPosition(pane->maxVerticalScrollPosition());
      d.advance(20);
      shoot(d, z, "computer-room-far-end");
    }
    d.click(*hub->btnHome());
    d.advance(20);

    // The settings screen.
    d.click(*hub->btnSettings());
    d.advance(20);
    SettingsScreen& screen = SettingsScreen::instance();
    ASSERT_TRUE(screen.shown());
    EXPECT_TRUE(inside(onStage(*screen.btnClose()), stage));
    for (const auto& r : screen.rows()) {
      for (platform::DisplayObject* part :
           {static_cast<platform::DisplayObject*>(r.button.get()),
            static_cast<platform::DisplayObject*>(r.inputText.get()),
            static_cast<platform::DisplayObject*>(r.description.get())}) {
        if (!part) continue;
        platform::Rect b = onStage(*part);
        EXPECT_GE(b.x, 0);
        EXPECT_LE(b.right(), z.w + 0.5);
      }
    }
    EXPECT_GE(smallestFieldText(screen), readable) << "settings";
    shoot(d, z, "settings");

    // The privacy notice, opened again from the settings screen.
    const SettingsScreen::Row* view = nullptr;
    for (const auto& r : screen.rows())
      if (r.button && r.button->label()->text() == "View Privacy Policy") view = &r;
    ASSERT_NE(view, nullptr);
    d.click(*view->button);
    d.advance(20);
    auto* notice =
        dynamic_cast<kvApp::PrivacyPolicyAlert*>(d.stage().getChildAt(d.stage().numChildren() - 1));
    ASSERT_NE(notice, nullptr);
    platform::Rect box = onStage(*notice->box());
    EXPECT_TRUE(inside(box, stage));
    EXPECT_TRUE(inside(onStage(*notice->scrollArea()), box));
    EXPECT_TRUE(inside(onStage(*notice->btn()), box));
    EXPECT_TRUE(inside(onStage(*notice->btn()->label()), onStage(*notice->btn())));
    EXPECT_GE(smallestFieldText(*notice), readable) << "notice";
    shoot(d, z, "privacy-notice");
    d.click(*notice->btn());
    d.advance(20);
  }
}
