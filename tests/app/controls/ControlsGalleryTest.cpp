// The controls and overlays as a person sees them: one 1280 × 800 page each, written to
// $KV_CONTROLS_GALLERY or else the folder "controls-gallery" next to the test program, for
// looking at. Each page is compared with a reviewed picture, reference/NAME.png next to this
// file, allowing for small anti-aliasing differences. On a mismatch NAME.actual.png and
// NAME.diff.png (the differing pixels in red over a faint copy of the reference) land in the
// gallery folder. KV_UPDATE_REFERENCES=1 writes the references instead; look at each one
// before taking it as the truth (and again when the fonts or the rasteriser change).

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ControlsTestUtil.h"
#include "objects/Alert.h"
#include "objects/AntiAliasPicker.h"
#include "objects/Confirm.h"
#include "objects/Draggable.h"
#include "objects/HorizontalValueSlider.h"
#include "objects/KVTextField.h"
#include "objects/Knob.h"
#include "objects/Knob2.h"
#include "objects/LevelMeter.h"
#include "objects/NumberSelector.h"
#include "objects/PolesAnimation.h"
#include "objects/VerticalSlider.h"
#include "platform/core/Ref.h"
#include "platform/display/BitmapData.h"
#include "ui/ListBox.h"
#include "ui/ScrollContainer.h"
#include "ui/UIButton.h"

using controls_test::ControlsStage;
using platform::BitmapData;
using platform::make;
using platform::Ref;

namespace {

// readlink adds no terminating zero, so the string is built from the returned length. When the
// link cannot be read, n is -1 and the test framework's temporary folder takes the place of the
// program's own.
std::filesystem::path galleryFolder() {
  if (const char* env = std::getenv("KV_CONTROLS_GALLERY")) return env;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::filesystem::path base = n > 0 ? std::filesystem::path(std::string(exe, n)).parent_path()
                                     : std::filesystem::path(::testing::TempDir());
  return base / "controls-gallery";
}

// The path starts from a source folder fixed at compile time, so the references are found from
// whatever directory the program is started in, and an update writes straight into the source
// tree.
std::filesystem::path referenceFolder() {
  return std::filesystem::path(KV_TEST_SOURCE_DIR) / "tests" / "app" / "controls" / "reference";
}

// Unset, empty and "0" all mean no; any other value, even "no", switches updating on.
bool updatingReferences() {
  const char* env = std::getenv("KV_UPDATE_REFERENCES");
  return env && *env && std::string(env) != "0";
}

// A pixel differs when a channel is further off than this. A page matches while at most a
// small share of its pixels differ, and no tile of it has more than a few: edges drawn by
// another version of the rasteriser move by a few levels here and there, while a missing or
// moved part, however small on the page, changes a patch of pixels by a lot.
constexpr int kChannelTolerance = 24;
// For a 1280 × 800 page this allows 1024 of its 1,024,000 pixels.
constexpr double kDifferingShare = 0.001;
constexpr int kTile = 32;
// A tile has 32 × 32 = 1024 pixels, so just under 5 % of it may differ. A missing 7 × 7 mark
// inside one tile gives 49 and fails the page, although the share for the whole page would let it
// pass.
constexpr int kDifferingPerTile = 48;

// Returns the largest difference of the four bytes, alpha included, not their sum. Each byte
// becomes an int before the subtraction, as unsigned values would wrap below zero. For 0xff3a4550
// against 0xff3a6050 the green bytes are 69 and 96, so the result is 27, which is over the
// tolerance.
int channelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  return worst;
}

// The counts decide whether a page passes; diff is built on every comparison but written out only
// after a failure.
struct Comparison {
  int differing = 0;
  int worstTile = 0;     // the most differing pixels in one tile
  Ref<BitmapData> diff;  // the differing pixels in red over a faint copy of the reference
};

// Both pictures have the same size.
Comparison compare(const BitmapData& actual, const BitmapData& reference) {
  Comparison c;
  // Tile counts are rounded up so that a partial tile at the right or bottom edge has its own
  // counter. At 1280 × 800 there are 40 across and 25 down, with nothing left over.
  const int w = actual.width(), h = actual.height(), across = (w + kTile - 1) / kTile;
  std::vector<int> tiles(across * ((h + kTile - 1) / kTile));
  c.diff = make<BitmapData>(w, h, false, 0xffffffff);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t r = reference.getPixel32(x, y);
      if (channelDistance(actual.getPixel32(x, y), r) > kChannelTolerance) {
        ++c.differing;
        // Tiles are stored row by row: on a page 40 tiles wide, pixel (100, 70) is in column 3 of
        // row 2 and so counts in tile 83.
        int& tile = tiles[(y / kTile) * across + x / kTile];
        // Taking the maximum at each increment leaves the worst tile known at the end without a
        // second pass.
        c.worstTile = std::max(c.worstTile, ++tile);
        c.diff->setPixel32(x, y, 0xffff0000);
      } else {
        int grey = (((r >> 16) & 0xff) + ((r >> 8) & 0xff) + (r & 0xff)) / 3;
        // Squeezes the grey into the lightest quarter, black becoming 192 and white staying 255,
        // so the red pixels stand out even over dark parts of the reference.
        std::uint32_t faint = 255 - (255 - grey) / 4;
        c.diff->setPixel32(x, y, 0xff000000 | faint << 16 | faint << 8 | faint);
      }
    }
  return c;
}

// Ends in a space so that copies can be joined one after another.
const std::string kLorem =
    "Practice makes the phrase. Slow the song down until every note is clear, loop the bar "
    "that trips you up, then bring the tempo back a little at a time. ";

// A page: a light backdrop, a title and a line saying what is shown.
class Page {
 public:
  // Builds the page from back to front, because later children cover earlier ones. The stage s is
  // a member with its own initialiser, so it already exists when this body runs.
  Page(const std::string& title, const std::string& subtitle) {
    // The font conversion depends on this value, so it is set before any text or control is made;
    // 1 is what a stage 800 high gives.
    Utils::scaleMultiplier = 1;
    // shot() counts the pixels that differ from this colour, so its 0xeef1f4 has to change along
    // with it.
    auto bg = Utils::fill("eef1f4");
    bg->setWidth(1280);
    bg->setHeight(800);
    s.stage().addChild(bg);
    auto bar = Utils::fill("24303a");
    bar->setWidth(1280);
    bar->setHeight(70);
    s.stage().addChild(bar);
    auto t = make<KVTextField>(30, "ffffff", "left", "Lato Bold");
    t->setText(title);
    t->setPosition(32, 16);
    s.stage().addChild(t);
    auto sub = make<KVTextField>(16, "b9c2cb");
    sub->setText(subtitle);
    // The width is known only once the text is set. The line ends at x = 1248, as far from the
    // right edge as the title is from the left.
    sub->setPosition(1248 - sub->width(), 27);
    s.stage().addChild(sub);
  }
  // x is the middle of the text when centred, and its left edge otherwise.
  void caption(const std::string& text, double x, double y, bool centred = true) {
    auto c = make<KVTextField>(15, "3a4550", centred ? "center" : "left");
    c->setText(text);
    c->setPosition(centred ? x - c->width() / 2 : x, y);
    s.stage().addChild(c);
  }
  // Hands back a plain pointer for further set-up. The stage keeps the object alive, which is why
  // the loops below can let their own Ref go after adding it.
  template <class T>
  T* add(Ref<T> o, double x, double y) {
    o->setPosition(x, y);
    s.stage().addChild(o);
    return o.get();
  }

  // Writes the page, checks that a good share of it is not the plain backdrop, and compares
  // it with the reviewed picture.
  void shot(const std::string& name) {
    // The picture is written before anything is compared, so it is there to look at whether or not
    // the page passes.
    auto folder = galleryFolder();
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    EXPECT_TRUE(s.driver.writePng(path)) << path;
    // Samples every eighth pixel from y = 80, below the 70 pixel title bar: 160 × 90 = 14,400
    // points, of which more than 100 must be drawn on. Captions count as well. This also guards a
    // run that writes references, where no comparison is made.
    int drawn = 0;
    for (int y = 80; y < 800; y += 8)
      for (int x = 0; x < 1280; x += 8) drawn += s.driver.rgb(x, y) != 0xeef1f4;
    EXPECT_GT(drawn, 100) << name << ": the control should show";
    matchReference(name, folder);
  }
  // Public because the tests move the pointer and step the frames through it.
  ControlsStage s{1280, 800};

 private:
  void matchReference(const std::string& name, const std::filesystem::path& folder) {
    Ref<BitmapData> actual = s.driver.backend().render();

    const auto reference = referenceFolder() / (name + ".png");
    const auto actualPath = folder / (name + ".actual.png");
    const auto diffPath = folder / (name + ".diff.png");
    // Results of an earlier failure go first, so that a passing run leaves none behind. Removing a
    // file that is not there is no error.
    std::filesystem::remove(actualPath);
    std::filesystem::remove(diffPath);
    if (updatingReferences()) {
      std::filesystem::create_directories(referenceFolder());
      EXPECT_TRUE(actual->writePng(reference.string())) << reference;
      return;
    }
    // For a file it cannot read, cairo returns a surface in an error state and not null. A missing
    // reference is therefore reported by the size check below, whose message asks "none yet?".
    BitmapData expected(cairo_image_surface_create_from_png(reference.c_str()));
    // This has to come before compare(), which reads both pictures over the size of the first.
    if (expected.width() != actual->width() || expected.height() != actual->height()) {
      actual->writePng(actualPath.string());
      ADD_FAILURE() << name << ": the picture is " << actual->width() << " × " << actual->height()
                    << ", the reference " << reference << " is " << expected.width() << " × "
                    << expected.height()
                    << " (none yet? run with KV_UPDATE_REFERENCES=1 and look at it); the "
                       "picture is in "
                    << actualPath;
      return;
    }
    Comparison c = compare(*actual, expected);
    const int allowed = int(kDifferingShare * actual->width() * actual->height());
    // Either limit alone fails the page: the total catches slight changes spread widely, the tile
    // count a small part that is missing or has moved.
    if (c.differing > allowed || c.worstTile > kDifferingPerTile) {
      actual->writePng(actualPath.string());
      c.diff->writePng(diffPath.string());
      ADD_FAILURE() << name << ": " << c.differing << " pixels differ from " << reference
                    << ", up to " << c.worstTile << " in one " << kTile << " × " << kTile
                    << " tile (at most " << allowed << " and " << kDifferingPerTile << " may); see "
                    << actualPath << " and " << diffPath;
    }
  }
};

// Something to lie under the overlays, so the dimming shows.
void appScreen(Page& p) {
  // The tiles are 200 wide and start 240 apart, from x = 60 to 1220, so the dimming is seen over
  // two colours and over the light gaps of 40 between them.
  for (int i = 0; i < 5; ++i) {
    auto tile = Utils::fill(i % 2 ? "00a8a8" : "3a4550");
    tile->setWidth(200);
    tile->setHeight(300);
    p.add(tile, 60 + i * 240, 200);
  }
  p.add(make<ui::UIButton>("Home"), 1100, 100);
}

}  // namespace

// Shows both ways of filling a container, a text field of its own and children placed in
// mcContent(), each after a different scrolling gesture.
TEST(ControlsGallery, ScrollContainer) {
  Page p("ScrollContainer", "text mode (left) · dragged content (right)");
  auto text = make<ui::ScrollContainer>("ffffff", 1);
  text->setPadding(16);
  text->makeTextField(18, "1b2730");
  text->setMultiline(true);
  text->setWordwrap(true);
  std::string t = "<b>Practising with the Transcriber</b><br><br>";
  for (int i = 0; i < 6; ++i) t += kLorem;
  text->setHtmlText(t);
  text->setWidth(520);
  text->setHeight(560);
  p.add(text, 60, 130);
  p.caption("520 × 560, padding 16, scrolled by the wheel", 320, 700);
  // The wheel acts at a stage position, so the container has to be in place first; (300, 400) lies
  // inside its area from (60, 130) to (580, 690).
  p.s.driver.wheel(300, 400, -4);

  auto blocks = make<ui::ScrollContainer>("24303a", 1);
  // Rows are 84 apart and 70 high, so the last ends at 20 + 11 × 84 + 70 = 1014. That is 454 more
  // than the 560 in view, enough for the drag of 300.
  for (int i = 0; i < 12; ++i) {
    auto b = Utils::fill(i % 3 == 0 ? "00a8a8" : i % 3 == 1 ? "6d7884" : "e07b00");
    b->setWidth(480);
    b->setHeight(70);
    b->setPosition(20, 20 + i * 84);
    blocks->mcContent()->addChild(b);
    auto label = make<KVTextField>(20, "ffffff");
    label->setText("Content block " + std::to_string(i + 1));
    label->setPosition(40, 42 + i * 84);
    blocks->mcContent()->addChild(label);
  }
  blocks->setWidth(520);
  blocks->setHeight(560);
  p.add(blocks, 700, 130);
  p.caption("dragged up 300 pixels, then released", 960, 700);
  // The pointer goes from y = 600 to 300 and is let go before the shot, so the page shows where
  // the content rests after the drag. The number of frames run while it is held is part of the
  // gesture and can alter the picture.
  p.s.driver.press(960, 600);
  p.s.frames(1);
  p.s.driver.move(960, 300);
  p.s.frames(12);
  p.s.driver.release();
  p.shot("scroll-container");
  text->destroy();
  blocks->destroy();
}

// Selection is made with real clicks on the rows, so the page depends on hit-testing as well as on
// drawing.
TEST(ControlsGallery, ListBox) {
  Page p("ui::ListBox", "single selection (left) · multiselect (right)");
  auto single = make<ui::ListBox>();
  single->setWidth(480);
  single->setHeight(520);
  const char* songs[] = {"Blue Bossa (demo)",
                         "Autumn Leaves, slow take",
                         "Take 3 — 2024-05-12",
                         "Scarborough Fair",
                         "A rather long song title that wraps onto a second line of the row",
                         "So What",
                         "Take 4",
                         "Greensleeves",
                         "Little Sunflower",
                         "Footprints",
                         "Take 5",
                         "Summertime",
                         "Take 6",
                         "My Favourite Things",
                         "Take 7"};
  // Fifteen rows overflow the 520 pixels, and the long title among them shows a row that wraps.
  for (const char* s : songs) single->addRecord(s);
  p.add(single, 80, 130);
  // Records count from 0, so this is row 2. The list is already on the stage, as a click needs a
  // place to land.
  p.s.driver.click(*single->records()[1]);
  p.caption("row 2 selected; rows below 520 pixels are cut off until scrolled", 320, 680);

  auto multi = make<ui::ListBox>();
  multi->multiselect = true;
  multi->setWidth(480);
  multi->setHeight(520);
  multi->setListBoxData({{"1", "http://localhost/xml/allLoopMixers.php"},
                         {"2", "Band practice loops"},
                         {"3", "Jazz standards"},
                         {"4", "Scales and arpeggios"},
                         {"5", "Latin grooves"}});
  p.add(multi, 720, 130);
  // With multiselect on, the second click adds its row to the selection and the first stays
  // selected.
  p.s.driver.click(*multi->records()[0]);
  p.s.driver.click(*multi->records()[2]);
  p.caption("rows 1 and 3 selected", 960, 680);
  p.shot("list-box");
  single->destroy();
  multi->destroy();
}

// The alert puts itself on top of the stage as it is made, so there is no add() for it and the
// screen under it has to be drawn first.
TEST(ControlsGallery, Alert) {
  Page p("Alert", "plain: closes on any click");
  appScreen(p);
  auto a = make<Alert>(
      "The data file could not be found.  Please check what data file you are using by going "
      "to Settings.");
  p.shot("alert");
  a->destroy();
}

TEST(ControlsGallery, ScrollingAlert) {
  Page p("Alert (scrolling)", "the message scrolls inside half the stage");
  appScreen(p);
  std::string t = "<b>Privacy Policy</b><br><br>";
  // Eight copies make the message longer than the area, so there is something to scroll.
  for (int i = 0; i < 8; ++i) t += kLorem;
  auto a = make<Alert>(t, true);
  // As the notices use it: one button in the row below the text.
  auto ok = make<ui::UIButton>("OK", Utils::fontSizeConversion(a->fontSize));
  a->buttonHolder()->addChild(ok);
  // The alert was laid out when it was made, before it had a button; this lays it out again with
  // the row filled.
  a->resize();
  p.s.driver.wheel(640, 300, -6);
  p.shot("alert-scrolling");
  ok->destroy();
  a->destroy();
}

TEST(ControlsGallery, Confirm) {
  Page p("Confirm", "only OK and CANCEL answer it");
  appScreen(p);
  auto q = make<Confirm>("Are you sure you want to delete Take 3?");
  // Pressed and not yet released, so CANCEL is drawn in its held state while the question is still
  // open.
  p.s.driver.press(p.s.driver.centreOf(*q->btnNo()).x, p.s.driver.centreOf(*q->btnNo()).y);
  p.shot("confirm");
  p.s.driver.release(5, 5);
  q->destroy();
}

// One column for each level and one row for each size, so a fault that shows only at a small or
// fractional size can be told from one in the level.
TEST(ControlsGallery, Knob2) {
  Page p("Knob2", "levels 0 · 0.25 · 0.5 · 0.75 · 1 — drawn size 20, 25.5 and 80");
  const double levels[] = {0, 0.25, 0.5, 0.75, 1};
  std::vector<Ref<Knob2>> knobs;
  for (int i = 0; i < 5; ++i) {
    const double x = 240 + i * 200;
    for (double d : {20.0, 25.5, 80.0}) {
      auto k = make<Knob2>();
      k->setWidth(d);
      k->setLevel(levels[i]);
      // The comparisons are exact because d takes its values from the same literals. The rows lie
      // at 180, 260 and 420, leaving more room for the largest knob.
      const double y = d == 20 ? 180 : d == 25.5 ? 260 : 420;
      p.add(k, x, y);
      // Kept so that every knob can be destroyed after the shot.
      knobs.push_back(k);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "level %.2f", levels[i]);
    p.caption(buf, x, 500);
  }
  p.caption("20", 110, 170);
  p.caption("25.5", 110, 250);
  p.caption("80", 110, 410);
  // One held and turned to the right.
  p.s.driver.press(1040, 620);
  p.s.driver.move(1110, 620);
  p.s.frames(1);
  auto held = make<Knob2>();
  held->setWidth(80);
  p.add(held, 1040, 640);
  p.s.driver.release();
  p.s.driver.press(1040, 640);
  // Stage y grows downwards, so this is 100 to the right of the knob's position and 40 above it.
  p.s.driver.move(1140, 600);
  p.s.frames(1);
  p.caption("held, pointer to the upper right", 1040, 700);
  p.shot("knob2");
  p.s.driver.release();
  for (auto& k : knobs) k->destroy();
  held->destroy();
}

// The upper row runs through the levels at the default size, the larger meters repeat the last
// four at double scale, and one more has its own steps.
TEST(ControlsGallery, LevelMeter) {
  Page p("LevelMeter",
         "levels 0 · 0.025 · 0.25 · 0.5 · 0.8 · 0.974 · 1 (left: default, right: × 2)");
  const double levels[] = {0, 0.025, 0.25, 0.5, 0.8, 0.974, 1};
  for (int i = 0; i < 7; ++i) {
    auto m = make<LevelMeter>();
    m->setLevel(levels[i]);
    p.add(m, 80 + i * 70, 200);
    char buf[16];
    // %g drops trailing zeros, so the captions read 0.5 and 1, as in the subtitle.
    std::snprintf(buf, sizeof buf, "%g", levels[i]);
    p.caption(buf, 88 + i * 70, 400);
  }
  for (int i = 0; i < 4; ++i) {
    auto m = make<LevelMeter>();
    m->setScale(2);
    // Skips the first three levels: i = 0 to 3 gives 0.5, 0.8, 0.974 and 1.
    m->setLevel(levels[i + 3]);
    p.add(m, 660 + i * 150, 110);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", levels[i + 3]);
    p.caption(buf, 676 + i * 150, 500);
  }
  auto custom = make<LevelMeter>(4, 3, 2);
  // Both step sizes are set before the level, so the level is applied to the final geometry.
  custom->stepWidth = 30;
  custom->stepHeight = 12;
  custom->setLevel(0.7);
  p.add(custom, 80, 480);
  p.caption("4 / 3 / 2 steps, 30 × 12, level 0.7", 130, 560, false);
  p.shot("level-meter");
}

// The handle's place and the number shown are set separately. The number is whatever the caller
// gives: 0.35 goes with 35 in the first row, and 0.25 with -50 on the enlarged slider.
TEST(ControlsGallery, HorizontalValueSlider) {
  Page p("HorizontalValueSlider", "default 160 × 50, and 320 × 90 at 14 px");
  const double values[] = {0, 0.35, 0.5, 1};
  const char* titles[] = {"Gain", "Latency", "Pan", "Volume"};
  for (int i = 0; i < 4; ++i) {
    auto s = make<HorizontalValueSlider>(titles[i]);
    s->setValue(values[i]);
    s->setNumber(values[i] * 100);
    p.add(s, 80 + i * 290, 160);
  }
  auto big = make<HorizontalValueSlider>("Playback speed");
  big->fontSize = 14;
  big->setWidth(320);
  big->setHeight(90);
  big->setValue(0.7);
  big->setNumber(70);
  p.add(big, 480, 360);
  // Held and pulled left.
  const double hx = 480 + big->handle()->x(), hy = 360 + big->trackY();
  p.s.driver.press(hx, hy);
  p.s.driver.move(hx - 60, hy);
  p.s.frames(1);
  p.caption("held and pulled left", 640, 470);
  auto zoom = make<HorizontalValueSlider>("Pan (× 2)");
  zoom->setScale(2);
  zoom->setValue(0.25);
  zoom->setNumber(-50);
  p.add(zoom, 480, 540);
  p.shot("horizontal-value-slider");
  // Released after the shot, so that the picture keeps the held state.
  p.s.driver.release();
}

// The levels are set directly and not dragged, so this page tests the drawing alone. The knob's x
// is also the caption's centre.
TEST(ControlsGallery, ObjectsKnob) {
  Page p("objects::Knob", "drag up or down to turn — levels 0 · 0.25 · 0.5 · 0.75 · 1");
  const double levels[] = {0, 0.25, 0.5, 0.75, 1};
  for (int i = 0; i < 5; ++i) {
    auto k = make<objects::Knob>();
    k->setLevel(levels[i]);
    p.add(k, 240 + i * 200, 260);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", levels[i]);
    p.caption(buf, 240 + i * 200, 310);
  }
  auto big = make<objects::Knob>();
  big->setScale(3);
  big->setLevel(0.62);
  p.add(big, 640, 540);
  p.caption("× 3, level 0.62", 640, 650);
  p.shot("objects-knob");
}

TEST(ControlsGallery, VerticalSlider) {
  Page p("VerticalSlider", "percentage 0 · 0.25 · 0.5 · 1, and one being dragged");
  const double values[] = {0, 0.25, 0.5, 1};
  for (int i = 0; i < 4; ++i) {
    auto v = make<VerticalSlider>();
    v->setVolume(values[i]);
    p.add(v, 200 + i * 180, 180);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", values[i]);
    p.caption(buf, 232 + i * 180, 410);
  }
  auto v = make<VerticalSlider>();
  auto* vs = p.add(v, 920, 180);
  // The lever's position within the slider plus the slider's place on the stage gives the point to
  // press. It is read after add(), while the lever is still at its starting position.
  const double lx = 920 + vs->lever()->x(), ly = 180 + vs->lever()->y();
  p.s.driver.press(lx, ly);
  // Straight up by 100 and still held when the picture is taken.
  p.s.driver.move(lx, ly - 100);
  p.s.frames(1);
  p.caption("dragging", 952, 410);
  auto big = make<VerticalSlider>();
  big->setScale(2.5);
  big->setVolume(0.7);
  p.add(big, 1060, 120);
  // Captions sit 32 to the right of a slider's left edge; at scale 2.5 that becomes 80, hence 1060
  // + 80 = 1140.
  p.caption("× 2.5, 0.7", 1140, 660);
  p.shot("vertical-slider");
  p.s.driver.release();
}

// The first two selectors are worked by clicks on their own buttons, so a wrong step or a missing
// lower limit shows up as a wrong number in the picture.
TEST(ControlsGallery, NumberSelector) {
  Page p("NumberSelector", "each press steps by exactly 0.1; hexadecimal mode shows a … f");
  auto a = make<NumberSelector>();
  p.add(a, 140, 200);
  p.s.driver.click(*a->btnUp());
  p.caption("1 → up → 1.1", 238, 280);
  auto b = make<NumberSelector>();
  b->setNumber(0);
  p.add(b, 540, 200);
  p.s.driver.click(*b->btnDown());
  p.caption("0 → down stays 0", 638, 280);
  auto c = make<NumberSelector>();
  c->setHexMode(true);
  // Shown as the single digit c.
  c->setNumber(12);
  p.add(c, 940, 200);
  p.caption("hexadecimal 12", 1038, 280);
  auto big = make<NumberSelector>();
  big->setNumber(42.7);
  big->setScale(2);
  // Half the width is 98 at normal size and 196 at scale 2, so x = 444 centres it on the stage at
  // 640.
  p.add(big, 444, 400);
  // Asked for after scaling and placing, since the centre is a point on the stage.
  p.s.driver.press(p.s.driver.centreOf(*big->btnUp()).x, p.s.driver.centreOf(*big->btnUp()).y);
  p.caption("× 2, up held", 640, 540);
  p.shot("number-selector");
  p.s.driver.release();
  for (auto* n : {a.get(), b.get(), c.get(), big.get()}) n->destroy();
}

// The faint copy marks where the drag began. It is added before the one to be dragged, which
// therefore lies on top and receives the press.
TEST(ControlsGallery, Draggable) {
  Page p("Draggable", "keeps the point it was grabbed by under the pointer");
  p.add(make<Draggable>(), 200, 220);
  p.caption("at rest", 260, 320);
  auto ghost = make<Draggable>();
  ghost->setAlpha(0.3);
  p.add(ghost, 520, 220);
  auto d = make<Draggable>();
  p.add(d, 520, 220);
  p.s.driver.press(560, 250);
  // The grab point is (40, 30) inside the clip, so with the pointer at (760, 450) the clip lies at
  // (720, 420), which is 200 further each way.
  p.s.driver.move(760, 450);
  p.s.frames(1);
  p.caption("grabbed where the faint one lies, dragged 200 right and 200 down", 780, 540);
  p.shot("draggable");
  p.s.driver.release();
}

TEST(ControlsGallery, AntiAliasPicker) {
  Page p("AntiAliasPicker", "a panel drawn as art, no behaviour of its own");
  auto picker = make<AntiAliasPicker>();
  p.add(picker, 450, 240);
  // These look parts up by name, so a lost or renamed one fails here with its name and not just as
  // a patch of differing pixels.
  EXPECT_NE(picker->part("btnClose"), nullptr);
  EXPECT_NE(picker->part("sliderSharpness"), nullptr);
  EXPECT_NE(picker->part("txtThickness"), nullptr);
  p.shot("anti-alias-picker");
}

// Two equal clips share one pointer, about 76 pixels from the first and 550 from the second, so
// the effect of distance shows on a single page.
TEST(ControlsGallery, PolesAnimation) {
  Page p("PolesAnimation", "three poles turn towards the pointer and swell a third apart");
  auto a = make<PolesAnimation>();
  a->setScale(2);
  p.add(a, 330, 430);
  auto b = make<PolesAnimation>();
  b->setScale(2);
  p.add(b, 950, 430);
  auto pointer = Utils::fill("e07b00");
  pointer->setWidth(10);
  pointer->setHeight(10);
  // Only a mark for the viewer, its middle at (400, 400); the clips follow the driver's pointer,
  // which is moved to the same point next.
  p.add(pointer, 395, 395);
  p.s.driver.move(400, 400);
  // The poles keep moving, so the frame count fixes the phase in the picture; another number needs
  // a new reference.
  p.s.frames(7);
  p.caption("pointer (orange) close by: short poles", 330, 680);
  p.caption("pointer far away: as long as the clip first was", 950, 680);
  p.shot("poles-animation");
  a->destroy();
  b->destroy();
}
