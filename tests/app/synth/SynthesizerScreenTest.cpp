// The Computer Room's screen: its controls and their start values, the formula text as the
// knobs and steppers change it, how it looks, and its life inside the hub.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "Utils.h"
#include "SynthTestUtil.h"
#include "applications/kvApp/DocClass.h"
#include "platform/audio/AudioEngine.h"
#include "platform/store/KeyValueStore.h"
#include "platform/symbols/SymbolLibrary.h"
#include "platform/system/Files.h"
#include "platform/core/Ref.h"

using namespace synth_test;
using platform::make;
using platform::Ref;

TEST(SynthesizerScreen, StartsStoppedWithItsControlsSetAndAHint) {
  Room r;
  synth::Synthesizer& s = *r.synth;
  EXPECT_TRUE(s.btnPlay()->visible());
  EXPECT_FALSE(s.btnStop()->visible());
  EXPECT_EQ(s.volume()->level(), 0.1);
  EXPECT_EQ(s.pitch()->level(), 0.5);
  EXPECT_EQ(s.rate()->level(), 0);
  EXPECT_EQ(s.depth()->level(), 0);
  EXPECT_EQ(s.txtFormula()->text(), synth::Synthesizer::kFormulaHint);
  const struct {
    platform::NumericStepper* st;
    double min, max, value;
  } steppers[] = {{s.stepperTempo(), 20, 300, 120},
                  {s.stepperOctave(), -3, 3, 0},
                  {s.stepperSemitone(), -24, 24, 0},
                  {s.stepperSteps(), 1, 72, 12}};
  for (const auto& c : steppers) {
    SCOPED_TRACE(c.st->name());
    EXPECT_EQ(c.st->minimum(), c.min);
    EXPECT_EQ(c.st->maximum(), c.max);
    EXPECT_EQ(c.st->value(), c.value);
    EXPECT_EQ(c.st->stepSize(), 1);
  }
  EXPECT_EQ(s.sequencer()->x(), 0);
  EXPECT_EQ(s.sequencer()->y(), 260);
  // Stop keeps the last formula; the first block replaces the hint.
  r.play();
  r.pull(2048);
  r.stop();
  EXPECT_EQ(s.txtFormula()->text(), "(440 x 2^(-9/12)) x 2^((0 + (0 x 12)) / 12)");
}

TEST(SynthesizerScreen, PitchKnobTurnsTheFormulaAndTheNoteByOneStep) {
  Room r;
  platform::Point c = r.d.centreOf(*r.synth->pitch());
  r.d.press(c.x, c.y);
  r.d.move(c.x, c.y - 50);  // from 0.5 up to 1
  r.d.advance(20);
  r.d.release();
  EXPECT_EQ(r.synth->pitch()->level(), 1);
  r.play();
  std::vector<double> up = r.pull(8192);
  EXPECT_EQ(r.synth->txtFormula()->text(), "(466 x 2^(-9/12)) x 2^((0 + (0 x 12)) / 12)");
  EXPECT_NEAR(estimateHz(up, kFaded, up.size()), formulaHz(37), 1e-3);

  r.d.press(c.x, c.y);
  r.d.move(c.x, c.y + 150);  // down to 0, and beyond
  r.d.advance(20);
  r.d.release();
  EXPECT_EQ(r.synth->pitch()->level(), 0);
  r.pull(2048);  // the knob is read at the next block
  std::vector<double> down = r.pull(8192);
  EXPECT_EQ(r.synth->txtFormula()->text(), "(415 x 2^(-9/12)) x 2^((0 + (0 x 12)) / 12)");
  EXPECT_NEAR(estimateHz(down, kFaded, down.size()), formulaHz(35), 1e-3);
}

// The formula as the screen shows it after a block. The levels between the whole steps
// tell rounding (half up, of both the knob's step and 440 × 2^(p / N)) from cutting.
TEST(SynthesizerScreen, FormulaTextTable) {
  const struct {
    double pitchLevel;
    const char *steps, *semitone, *octave;
    const char* text;
  } cases[] = {
      {0.5, "12", "0", "0", "(440 x 2^(-9/12)) x 2^((0 + (0 x 12)) / 12)"},
      {0.0, "12", "0", "0", "(415 x 2^(-9/12)) x 2^((0 + (0 x 12)) / 12)"},
      {1.0, "12", "0", "0", "(466 x 2^(-9/12)) x 2^((0 + (0 x 12)) / 12)"},
      {1.0, "1", "0", "0", "(880 x 2^(-9/12)) x 2^((0 + (0 x 1)) / 1)"},
      {0.0, "72", "-24", "-3", "(436 x 2^(-9/12)) x 2^((-24 + (-3 x 72)) / 72)"},
      // 1.6 hundredths round to 2: 440.51 → 441 (cut: 1 and 440).
      {0.508, "12", "0", "0", "(441 x 2^(-9/12)) x 2^((0 + (0 x 12)) / 12)"},
      // 0.6 hundredths round to 1: 441.53 → 442 (cut: 0 and 440).
      {0.503, "2", "3", "1", "(442 x 2^(-9/12)) x 2^((3 + (1 x 2)) / 2)"},
      // −1.6 hundredths round to −2: 436.96 → 437 (cut: −1 and 438).
      {0.492, "2", "0", "0", "(437 x 2^(-9/12)) x 2^((0 + (0 x 2)) / 2)"},
      {0.9, "2", "-5", "0", "(581 x 2^(-9/12)) x 2^((-5 + (0 x 2)) / 2)"},
      {0.1, "5", "0", "-2", "(394 x 2^(-9/12)) x 2^((0 + (-2 x 5)) / 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Room r;
    r.synth->pitch()->setLevel(c.pitchLevel);
    r.type(*r.synth->stepperSteps(), c.steps);
    r.type(*r.synth->stepperSemitone(), c.semitone);
    r.type(*r.synth->stepperOctave(), c.octave);
    r.play();
    r.pull(2048);
    EXPECT_EQ(r.synth->txtFormula()->text(), c.text);
  }
}

// The screen as a person sees it at 1280 × 800, fitted like the hub fits it.
TEST(SynthesizerScreen, LooksLikeAnInstrument) {
  Room r;
  synth::Synthesizer& s = *r.synth;
  ASSERT_NE(s.screen(), nullptr);
  EXPECT_EQ(s.width(), 760);
  EXPECT_EQ(s.height(), 464);
  r.pressCell(0, 7);
  r.pressCell(1, 12);
  r.play();
  r.pull(2048);
  r.d.advance(20);
  const std::string png = ::testing::TempDir() + "computer_room_screen.png";
  ASSERT_TRUE(r.d.writePng(png));
  // A lit cell, an unlit one, the active loop boxes and the pointer, on the dark panel.
  using M = synth::MatrixSequencer;
  auto at = [&](double x, double y) { return r.d.rgb(static_cast<int>(x), static_cast<int>(y)); };
  const double gx = s.sequencer()->x(), gy = s.sequencer()->y();
  const double col0 = gx + M::columnX(0) + 8, col1 = gx + M::columnX(1) + 8;
  auto row = [&](int r) { return gy + M::rowY(r) + M::noteHeight / 2; };
  EXPECT_EQ(at(col0, row(5)), 0xff0000u) << "step 0 plays G";
  EXPECT_EQ(at(col0, row(6)), 0x000000u);
  EXPECT_EQ(at(col1, row(0)), 0xff0000u) << "step 1 plays the C above";
  const std::uint32_t loop = at(col0, gy + M::kLoopRowY + M::noteHeight / 2);
  EXPECT_GT((loop >> 8) & 0xff, 100u) << "active loop box is green";
  EXPECT_LT(loop >> 16, 40u);
  EXPECT_EQ(at(col0, gy + s.sequencer()->stepPointer()->y() + 7), 0xff0000u)
      << "the pointer under step 0";
  const std::uint32_t panel = at(300, 250);
  EXPECT_LT(panel & 0xff, 0x40u) << "dark panel";
}

// The hub makes the room through its hook; this stand-in hub makes ours the way the
// program's will, and the room is opened, played and left as a person would.
namespace {
class HubWithRoom : public kvApp::DocClass {
 public:
  using DocClass::DocClass;

 protected:
  Ref<KVClip> makeComputerRoom() override { return make<synth::Synthesizer>(); }
};

class SynthesizerInHub : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::setQuiet(true);
    char tmpl[] = "/tmp/kv-synth-XXXXXX";
    root_ = mkdtemp(tmpl);
    platform::Files::setDataDir(root_ + "/data");
    platform::Files::setCacheDir(root_ + "/cache");
    Utils::setStoredValue("privacyPolicyShown", "1");
  }
  void TearDown() override {
    // The folder goes, so the store is closed first.
    platform::KeyValueStore::closeShared();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string root_;
};
}  // namespace

TEST_F(SynthesizerInHub, OpensBelowTheBarPlaysAndFallsSilentOnHome) {
  platform::testing::Driver d(1280, 800);
  auto hub = make<HubWithRoom>(d.stage());
  d.advance(0);
  ASSERT_FALSE(hub->homeButtons().empty());
  d.click(*hub->homeButtons()[0]);
  d.advance(30);  // past the second layout
  auto* room = dynamic_cast<synth::Synthesizer*>(hub->mcComputerRoom());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(hub->tfBar()->text(), "Computer Room");
  const int bar = kvApp::DocClass::topNavHeight;
  platform::Rect b = room->getBounds(&d.stage());
  EXPECT_NEAR(b.height, 800 - bar, 1) << "fitted to the area below the bar";
  EXPECT_NEAR(b.y, bar, 1);
  EXPECT_NEAR(b.x + b.width / 2, 640, 1) << "centred";
  ASSERT_TRUE(d.writePng(::testing::TempDir() + "computer_room_1280x800.png"));

  d.click(*room->btnPlay());
  std::vector<float> v = d.pullAudio(8192);
  std::vector<double> x(8192);
  for (int i = 0; i < 8192; ++i) x[i] = v[2 * i];
  EXPECT_NEAR(estimateHz(x, kFaded, x.size()), 2093.0, 0.05);

  d.click(*hub->btnHome());
  EXPECT_EQ(hub->mcComputerRoom(), nullptr);
  EXPECT_EQ(hub->tfBar()->text(), "Kelvor");
  std::vector<float> after = d.pullAudio(8192);
  EXPECT_TRUE(after == std::vector<float>(after.size(), 0.0f)) << "no sound after Home";
  EXPECT_EQ(platform::AudioEngine::instance().channelCount(), 0);
}

// Art that cannot be found must not take the room down: it is built from plain controls
// and still plays.
TEST(SynthesizerScreen, WithoutItsArtItStillPlays) {
  platform::SymbolLibrary& lib = platform::SymbolLibrary::instance();
  const std::string folder = lib.folder();
  char tmpl[] = "/tmp/synth-noart-XXXXXX";
  const std::string empty = mkdtemp(tmpl);
  lib.setFolder(empty);
  {
    Room r;
    EXPECT_EQ(r.synth->screen(), nullptr);
    EXPECT_EQ(r.synth->txtFormula()->text(), synth::Synthesizer::kFormulaHint);
    EXPECT_EQ(r.synth->stepperSteps()->value(), 12);
    r.synth->doPlayClick();
    std::vector<double> x = r.pull(8192);
    EXPECT_NEAR(estimateHz(x, kFaded, x.size()), 2093.0, 0.05);
    r.synth->doStopClick();
    EXPECT_FALSE(r.synth->isPlaying());
  }
  lib.setFolder(folder);
  std::filesystem::remove_all(empty);
}

// The room as the hub shows it on a landscape and a portrait screen, for a person to look
// at; the grid's labels sit beside their rows and columns.
TEST_F(SynthesizerInHub, GalleryAtBothOrientations) {
  for (auto [w, h] : {std::pair{1280, 800}, std::pair{800, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    platform::testing::Driver d(w, h);
    auto hub = make<HubWithRoom>(d.stage());
    d.advance(0);
    d.click(*hub->homeButtons()[0]);
    d.advance(30);
    auto* room = dynamic_cast<synth::Synthesizer*>(hub->mcComputerRoom());
    ASSERT_NE(room, nullptr);
    room->sequencer()->doNotePress(0, 7);
    room->sequencer()->doNotePress(1, 12);
    d.advance(20);
    EXPECT_TRUE(d.writePng(::testing::TempDir() + "computer_room_gallery_" + std::to_string(w) +
                           "x" + std::to_string(h) + ".png"));
    hub->destroy();
  }
}
