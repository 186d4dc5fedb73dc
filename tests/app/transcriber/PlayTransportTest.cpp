// The transport row as its owner and a person use it: which presses and calls raise which
// events, what the Play button shows afterwards, and how the row looks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Utils.h"
#include "applications/transcriber/PlayTransport.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/testing/Driver.h"

using objects::PlayTransport;
using platform::make;
using platform::Ref;

namespace {

// One transport on its own 1280 by 800 stage, with every event it raises logged in events in the
// order of arrival. A test acts through press or by calling t directly, then compares the log and
// the buttons' state. The driver is declared first, so the stage is made before the transport and
// outlives it.
struct Row {
  platform::testing::Driver d{1280, 800};
  Ref<PlayTransport> t = make<PlayTransport>();
  std::vector<std::string> events;
  std::vector<platform::Subscription> subs;
  // Taken before the constructor body sets the scale to 1; the scale is shared by the whole
  // program, so the destructor has to put it back for later tests.
  double savedScale = Utils::scaleMultiplier;

  Row() {
    Utils::scaleMultiplier = 1;
    t->setPosition(100, 100);
    d.stage().addChild(t);
    // The listeners capture this, so a Row must stay where it was built and not be copied or
    // moved.
    for (const char* type : {PlayTransport::STOP, PlayTransport::PLAY, PlayTransport::RW,
                             PlayTransport::FF, PlayTransport::FULL_RW})
      subs.push_back(t->on(type, [this](platform::Event& e) { events.push_back(e.type()); }));
    frame();
  }
  ~Row() {
    // The subscriptions go first, while the transport they were made on still stands.
    subs.clear();
    t->destroy();
    Utils::scaleMultiplier = savedScale;
  }
  // Half a millisecond more than one frame, so that a frame surely falls due despite rounding.
  void frame() { d.advance(platform::AppLoop::kFrameMs + 0.5); }
  void press(KVButton* b) {
    d.click(*b);
    frame();
  }
};

}  // namespace

TEST(PlayTransport, PressesAndOwnerCallsGiveTheirEventsAndPlayState) {
  using Step = std::function<void(Row&)>;
  const Step stop = [](Row& r) { r.press(r.t->btnStop()); };
  const Step play = [](Row& r) { r.press(r.t->btnPlay()); };
  const Step rw = [](Row& r) { r.press(r.t->btnRW()); };
  const Step ff = [](Row& r) { r.press(r.t->btnFF()); };
  const Step frw = [](Row& r) { r.press(r.t->btnFullRewind()); };
  // The owner's calls run no frame afterwards, so a case that ends with one checks that Play's
  // state has changed by the time the call returns.
  const Step ownerPlay = [](Row& r) { r.t->doPlay(); };
  const Step ownerStop = [](Row& r) { r.t->doStop(); };

  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> events;
    bool playDown;
  };
  // The event names are written out instead of taken from the constants, so a changed constant
  // fails here too. The two owner calls differ: doPlay is silent, while doStop raises "stop".
  const std::vector<Case> cases = {
      {"Play once", {play}, {"play"}, true},
      {"Play twice toggles back", {play, play}, {"play", "play"}, false},
      {"Stop while up still sends", {stop}, {"stop"}, false},
      {"Stop after Play", {play, stop}, {"play", "stop"}, false},
      {"owner doPlay shows, sends nothing", {ownerPlay}, {}, true},
      {"owner doPlay while down", {play, ownerPlay}, {"play"}, true},
      {"owner doStop sends stop", {ownerPlay, ownerStop}, {"stop"}, false},
      {"Play after owner doPlay turns it up", {ownerPlay, play}, {"play"}, false},
      {"winding buttons", {rw, ff, frw}, {"rewind", "fastForward", "fullRewind"}, false},
      {"winding leaves Play down",
       {play, rw, ff, frw},
       {"play", "rewind", "fastForward", "fullRewind"},
       true},
  };
  for (const Case& c : cases) {
    // A new Row for each case, so neither the log nor a Play button left down carries over.
    Row r;
    for (const Step& s : c.steps) s(r);
    EXPECT_EQ(r.events, c.events) << c.what;
    EXPECT_EQ(r.t->btnPlay()->isDown, c.playDown) << c.what;
    // Only Play holds its state: the others come up on release.
    for (KVButton* b : {r.t->btnStop(), r.t->btnRW(), r.t->btnFF(), r.t->btnFullRewind()})
      EXPECT_FALSE(b->isDown) << c.what;
  }
}

TEST(PlayTransport, RowOfFiveWithCentredHintsAndGlyphsInTheOppositeShade) {
  Row r;
  auto& d = r.d;
  auto bg = Utils::fill("f0f0f0");
  bg->setWidth(1280);
  bg->setHeight(800);
  // Index 0 puts the background beneath the row, which the constructor has already added.
  d.stage().addChildAt(bg, 0);

  KVButton* buttons[] = {r.t->btnStop(), r.t->btnPlay(), r.t->btnRW(), r.t->btnFF(),
                         r.t->btnFullRewind()};
  const char* hintTexts[] = {"space", "space", "c, r", "f", "w"};
  ASSERT_EQ(r.t->hints().size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // Positions are relative to the row, not the stage: button 3 starts at 210 and its hint is
    // centred on 245.
    EXPECT_EQ(buttons[i]->x(), 70.0 * i);
    EXPECT_EQ(buttons[i]->width(), 70);
    const auto& hint = *r.t->hints()[static_cast<std::size_t>(i)];
    EXPECT_EQ(hint.text(), hintTexts[i]);
    EXPECT_NEAR(hint.x() + hint.width() / 2, 70.0 * i + 35, 0.5) << hintTexts[i];
    EXPECT_EQ(hint.y(), 76);
  }
  EXPECT_EQ(buttons[4]->x() + buttons[4]->width(), 350);

  // The glyph's middle, on the stage, in each state: the glyph must keep its fill and stay
  // unlike the face beneath it.
  auto glyphCentre = [&](KVButton* b) { return d.centreOf(*b->graphic()); };
  auto shade = [&](KVButton* b) {
    auto p = glyphCentre(b);
    return d.rgb(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  EXPECT_EQ(shade(r.t->btnStop()), 0xff7300u);
  EXPECT_EQ(shade(r.t->btnPlay()), 0x18ff00u);

  const char* dir = std::getenv("KV_TRANSPORT_PNG");
  const std::string base = dir ? dir : ::testing::TempDir();
  EXPECT_TRUE(d.writePng(base + "/transport-up.png"));

  // Play stays down after a full click, so its darker shade can be read afterwards.
  r.press(r.t->btnPlay());
  EXPECT_EQ(shade(r.t->btnPlay()), 0x10ac00u);
  // Stop comes up on release, so it is pressed and held while its down shade is read and the
  // picture is written.
  d.press(d.centreOf(*r.t->btnStop()).x, d.centreOf(*r.t->btnStop()).y);
  r.frame();
  EXPECT_EQ(shade(r.t->btnStop()), 0xce5d00u);
  EXPECT_TRUE(d.writePng(base + "/transport-down.png"));
  d.release();
  r.frame();
}
