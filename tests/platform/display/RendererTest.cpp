/*
 * Renders small scenes and compares single pixels with colours worked out by hand, or whole images
 * with a second rendering that must look the same. Most tests put shapes on a Driver's stage and
 * read pixels back over its white background. They cover fills, gradients, colour transforms,
 * group alpha, masks and glow filters. The last two compare pixel by pixel: a shape reused over
 * many steps against a newly built one, and rectangular masks against the same masks drawn as
 * paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PixelAssert.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Container.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/testing/Driver.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

using kvtest::colourNear;

// Pixels read back carry alpha in the top byte, 0xAARRGGBB, while the drawing calls take 0xRRGGBB
// and a separate alpha.
constexpr std::uint32_t kWhite = 0xffffffff, kRed = 0xffff0000, kBlue = 0xff0000ff;

// No line style is set, so the edges lie exactly on the given coordinates.
Ref<Shape> rect(double x, double y, double w, double h, std::uint32_t rgb, double alpha = 1) {
  auto s = make<Shape>();
  s->graphics().beginFill(rgb, alpha);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

TEST(Renderer, DrawsFillsAndOutlinesWhereTheyAre) {
  platform::testing::Driver d(100, 100);
  auto s = make<Shape>();
  s->graphics().lineStyle(2, 0x0000ff);
  s->graphics().beginFill(0xff0000);
  s->graphics().drawRect(10, 10, 40, 20);
  s->graphics().endFill();
  s->setPosition(20, 30);
  d.stage().addChild(s);
  // The fill covers x 30..70 and y 40..60 on the stage. The outline, 2 thick, adds one pixel on
  // each side of the edge, so it covers x 29..31: pixel 30 is blue and pixel 28 is still
  // background.
  EXPECT_TRUE(colourNear(d.pixel(40, 50), kRed));
  EXPECT_TRUE(colourNear(d.pixel(30, 50), kBlue)) << "the outline is centred on the edge";
  EXPECT_TRUE(colourNear(d.pixel(28, 50), kWhite));
  EXPECT_TRUE(colourNear(d.pixel(75, 50), kWhite));
}

TEST(Renderer, SkipsHiddenTransparentAndMaskObjects) {
  platform::testing::Driver d(60, 20);
  auto hidden = rect(0, 0, 20, 20, 0xff0000);
  hidden->setVisible(false);
  auto clear = rect(20, 0, 20, 20, 0xff0000);
  clear->setAlpha(0);
  auto mask = rect(40, 0, 20, 20, 0xff0000);
  // Mask and masked object share the third column; the first two columns must stay white.
  auto masked = rect(40, 0, 20, 20, 0x0000ff);
  masked->setMask(mask);
  d.stage().addChild(hidden);
  d.stage().addChild(clear);
  d.stage().addChild(mask);
  d.stage().addChild(masked);
  EXPECT_TRUE(colourNear(d.pixel(10, 10), kWhite));
  EXPECT_TRUE(colourNear(d.pixel(30, 10), kWhite));
  EXPECT_TRUE(colourNear(d.pixel(50, 10), kBlue)) << "the mask itself is not drawn";
}

TEST(Renderer, GradientsFollowTheirBox) {
  platform::testing::Driver d(100, 100);
  auto linear = make<Shape>();
  linear->graphics().beginGradientFill(GradientType::Linear, {0xff0000, 0x0000ff}, {1, 1}, {0, 255},
                                       Graphics::createGradientBox(100, 20));
  linear->graphics().drawRect(0, 0, 100, 20);
  auto vertical = make<Shape>();
  vertical->graphics().beginGradientFill(GradientType::Linear, {0xff0000, 0x0000ff}, {1, 1},
                                         {0, 255},
                                         Graphics::createGradientBox(40, 40, M_PI / 2, 0, 30));
  vertical->graphics().drawRect(0, 30, 40, 40);
  auto radial = make<Shape>();
  radial->graphics().beginGradientFill(GradientType::Radial, {0xff0000, 0x0000ff}, {1, 1}, {0, 255},
                                       Graphics::createGradientBox(40, 40, 0, 50, 30));
  radial->graphics().drawRect(50, 30, 50, 50);
  for (auto& s : {linear, vertical, radial}) d.stage().addChild(s);

  // Sampling at pixel centres, x 50 lies at 50.5 / 100 of the ramp, giving red of about 126 and
  // blue of about 129, well within the tolerance of 12.
  std::uint32_t left = d.pixel(1, 10), mid = d.pixel(50, 10), right = d.pixel(98, 10);
  EXPECT_GT(kvtest::red(left), 240);
  EXPECT_GT(kvtest::blue(right), 240);
  EXPECT_NEAR(kvtest::red(mid), 128, 12);
  EXPECT_NEAR(kvtest::blue(mid), 128, 12);
  // Rotated a quarter turn: red at the top, blue at the bottom.
  EXPECT_GT(kvtest::red(d.pixel(20, 31)), 240);
  // 38.5 of the 40 pixels down, blue is about 245.
  EXPECT_GT(kvtest::blue(d.pixel(20, 68)), 240);
  // Radial: red at the centre of its box, blue at the rim and beyond.
  EXPECT_GT(kvtest::red(d.pixel(70, 50)), 240);
  // The box is centred on (70, 50) with a radius of 20. This pixel is about 18.5 from the centre,
  // so blue is near 0.925 * 255 = 236, hence the lower limit of 230.
  EXPECT_GT(kvtest::blue(d.pixel(70, 31)), 230);
  // Beyond the radius the last colour carries on.
  EXPECT_TRUE(colourNear(d.pixel(95, 75), kBlue));
}

TEST(Renderer, ColourTransformsChangeTheDrawnPixels) {
  struct Case {
    const char* name;
    // Expected values for red 0xff0000: the half tint gives 127.5 in both red and blue, about
    // 0x80. Brightness moves green and blue halfway to white. Halving alpha gives the same colour
    // by another route, since the white stage shows through at 0.5 * 255.
    ColorTransform ct;
    std::uint32_t expected;
  } cases[] = {
      {"solid", ColorTransform::solid(0x00ff00), 0xff00ff00},
      {"half tint to blue", ColorTransform::tint(0x0000ff, 0.5), 0xff800080},
      {"brightness up", ColorTransform::brightness(0.5), 0xffff8080},
      {"alpha multiplier",
       [] {
         ColorTransform c;
         c.alphaMultiplier = 0.5;
         return c;
       }(),
       0xffff8080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own stage, so no earlier shape can lie under the pixels read.
    platform::testing::Driver d(40, 40);
    auto s = rect(0, 0, 20, 20, 0xff0000);
    s->setColorTransform(c.ct);
    d.stage().addChild(s);
    EXPECT_TRUE(colourNear(d.pixel(10, 10), c.expected));
    EXPECT_TRUE(colourNear(d.pixel(30, 30), kWhite)) << "around it nothing changes";
  }
}

TEST(Renderer, AlphaFadesTheSubtreeAsOneImage) {
  platform::testing::Driver d(100, 40);
  auto group = make<Container>();
  group->addChild(rect(0, 0, 30, 20, 0x000000));
  group->addChild(rect(10, 0, 30, 20, 0x000000));
  // The children overlap at x 10..30. Fading each one separately would leave 0.5 * 0.5 * 255,
  // about 0x40, there instead of 0x80.
  group->setAlpha(0.5);
  d.stage().addChild(group);
  // A shape whose thick outline lies over its fill, and one plain rectangle.
  auto outlined = make<Shape>();
  // With radius 12 the outline covers distances 9 to 15 from the centre, so its inner half lies
  // over the red fill. Pixel (60, 9) is about 10.5 away, in that half, and must show no red from
  // below.
  outlined->graphics().lineStyle(6, 0x0000ff);
  outlined->graphics().beginFill(0xff0000);
  outlined->graphics().drawCircle(60, 20, 12);
  outlined->setAlpha(0.5);
  d.stage().addChild(outlined);
  auto plain = rect(80, 0, 20, 20, 0x000000);
  plain->setAlpha(0.25);
  d.stage().addChild(plain);
  // A single black pixel scaled by 20 covers x 80..100 and y 20..40, directly below the plain
  // rectangle.
  auto pixels = make<BitmapData>(1, 1, false, 0xff000000);
  auto image = make<Bitmap>(pixels);
  image->setScale(20);
  image->setPosition(80, 20);
  image->setAlpha(0.5);
  d.stage().addChild(image);

  // Where the two children overlap the group is still just half transparent.
  EXPECT_TRUE(colourNear(d.pixel(5, 10), 0xff808080));
  EXPECT_TRUE(colourNear(d.pixel(20, 10), 0xff808080));
  EXPECT_TRUE(colourNear(d.pixel(45, 10), kWhite));
  // The outline hides the fill under it, faded as a whole.
  EXPECT_TRUE(colourNear(d.pixel(60, 20), 0xffff8080));
  EXPECT_TRUE(colourNear(d.pixel(60, 9), 0xff8080ff));
  // Black at 0.25 over white leaves 0.75 * 255 = 191, or 0xbf.
  EXPECT_TRUE(colourNear(d.pixel(90, 10), 0xffbfbfbf));
  EXPECT_TRUE(colourNear(d.pixel(90, 30), 0xff808080));
}

TEST(Renderer, MasksClipWhereTheMaskIsOnTheStage) {
  platform::testing::Driver d(100, 100);
  // The masked object sits in a moved, faded container; the mask in another moved one.
  auto outer = make<Container>();
  outer->setPosition(30, 30);
  // Just under 1, so the container is faded, yet a channel shifts by only about 0.255, far less
  // than the tolerance of 3.
  outer->setAlpha(0.999);
  auto content = rect(0, 0, 60, 60, 0xff0000);
  outer->addChild(content);
  auto holder = make<Container>();
  holder->setPosition(10, 10);
  auto mask = rect(30, 30, 10, 10, 0x00ff00);
  // The scale also applies to the drawing's offset: 10 + 30 * 2 = 70, and 20 more gives 90.
  mask->setScale(2);  // covers 70..90 on the stage
  holder->addChild(mask);
  content->setMask(mask);
  d.stage().addChild(outer);
  d.stage().addChild(holder);
  EXPECT_TRUE(colourNear(d.pixel(80, 80), kRed));
  EXPECT_TRUE(colourNear(d.pixel(72, 88), kRed));
  EXPECT_TRUE(colourNear(d.pixel(40, 40), kWhite)) << "content outside the mask";
  EXPECT_TRUE(colourNear(d.pixel(68, 80), kWhite));
  EXPECT_TRUE(colourNear(d.pixel(92, 80), kWhite));
  // Moving the mask moves the window.
  holder->setX(-30);
  // The holder went from x 10 to -30, so the window slides 40 to the left, to x 30..50, and keeps
  // y 70..90.
  EXPECT_TRUE(colourNear(d.pixel(80, 80), kWhite));
  EXPECT_TRUE(colourNear(d.pixel(40, 80), kRed));
}

TEST(Renderer, GlowDrawsOutsideTheShapeAndNotOverIt) {
  platform::testing::Driver d(100, 100);
  auto soft = rect(20, 20, 20, 20, 0x000000);
  GlowFilter glow;
  glow.color = 0xff0000;
  // A blur of 8 reaches 4 pixels out, to x 16, so pixel 18 is tinted and pixel 12 is not.
  glow.blurX = glow.blurY = 8;
  soft->setFilters({glow});
  // A text-outline style glow: a hard one-pixel ring.
  auto ring = rect(60, 20, 20, 20, 0x000000);
  GlowFilter outline;
  outline.color = 0x0000ff;
  outline.blurX = outline.blurY = 1;
  // The huge strength drives even faint blur coverage to full opacity, which turns the soft edge
  // into a solid ring.
  outline.strength = 999;
  ring->setFilters({outline});
  d.stage().addChild(soft);
  d.stage().addChild(ring);

  EXPECT_TRUE(colourNear(d.pixel(30, 30), 0xff000000));
  std::uint32_t near = d.pixel(18, 30), far = d.pixel(12, 30);
  EXPECT_GT(kvtest::red(near), 200);
  // White already has full red, so the glow shows in the drop of green.
  EXPECT_LT(kvtest::green(near), 200) << "reddened just outside";
  EXPECT_TRUE(colourNear(far, kWhite)) << "the glow fades within blur / 2";

  EXPECT_TRUE(colourNear(d.pixel(70, 30), 0xff000000));
  EXPECT_TRUE(colourNear(d.pixel(59, 30), kBlue));
  // The rectangle ends at x 80, so pixel 80 is the first one outside on the right, the counterpart
  // of 59 on the left.
  EXPECT_TRUE(colourNear(d.pixel(80, 30), kBlue));
  EXPECT_TRUE(colourNear(d.pixel(58, 30), kWhite));
}

TEST(Renderer, InnerAndKnockoutGlows) {
  platform::testing::Driver d(100, 40);
  auto inner = rect(10, 10, 20, 20, 0x000000);
  GlowFilter g;
  g.color = 0xff0000;
  g.blurX = g.blurY = 6;
  g.inner = true;
  inner->setFilters({g});
  auto knockout = rect(60, 10, 20, 20, 0x000000);
  GlowFilter k;
  k.color = 0x0000ff;
  k.blurX = k.blurY = 6;
  k.strength = 999;
  k.knockout = true;
  knockout->setFilters({k});
  d.stage().addChild(inner);
  d.stage().addChild(knockout);
  // With a blur of 6 the glow reaches about 3 pixels inward from x 10, far short of the middle at
  // x 20.
  EXPECT_GT(kvtest::red(d.pixel(10, 20)), 150) << "inner glow at the edge";
  EXPECT_TRUE(colourNear(d.pixel(20, 20), 0xff000000)) << "not in the middle";
  EXPECT_TRUE(colourNear(d.pixel(8, 20), kWhite)) << "nor outside";
  EXPECT_TRUE(colourNear(d.pixel(70, 20), kWhite)) << "the content is knocked out";
  // Two pixels outside the edge, full strength makes the glow solid although the content that
  // casts it is gone.
  EXPECT_TRUE(colourNear(d.pixel(58, 20), kBlue));
}

// Drawings are kept as pixels between frames; after moves, scaling and edits what is
// shown must be what a fresh drawing of the same thing shows.
TEST(Renderer, KeptDrawingsMatchAFreshDrawingAfterMovesAndChanges) {
  auto paint = [](Graphics& g, std::uint32_t fill) {
    // Clearing first replaces the old drawing; otherwise each repaint would add another circle
    // over the last.
    g.clear();
    g.lineStyle(3, 0x000080);
    g.beginGradientFill(GradientType::Radial, {fill, 0x00ff00}, {1, 0.5}, {0, 255},
                        Graphics::createGradientBox(30, 30));
    g.drawCircle(15, 15, 12);
    g.endFill();
  };
  auto image = [](DisplayObject& root) {
    // Renders straight into a bitmap without a stage. The white opaque ground makes partly
    // transparent pixels comparable, and the cairo context is released before the image is handed
    // back.
    auto img = make<BitmapData>(80, 80, false, 0xffffffff);
    cairo_t* cr = cairo_create(img->surface());
    Renderer::render(root, cr);
    cairo_destroy(cr);
    return img;
  };
  // The steps move by whole pixels, to fractions, and by a whole pixel from a fraction (20.5 to
  // 21.5). They then change alpha, repeat one state three times, restore alpha, scale, and at last
  // change the fill in place.
  struct Step {
    double x, y, scale;
    std::uint32_t fill;
    double alpha = 1;
  } steps[] = {
      {10, 10, 1, 0xff0000},           {20, 10, 1, 0xff0000},         {20.5, 10.25, 1, 0xff0000},
      {21.5, 11.25, 1, 0xff0000, 0.6}, {22.75, 12, 1, 0xff0000, 0.6}, {22.75, 12, 1, 0xff0000, 0.6},
      {22.75, 12, 1, 0xff0000, 0.6},   {22.75, 12, 1, 0xff0000},      {5, 5, 1.5, 0xff0000},
      {5, 5, 1.5, 0x0000ff},
  };
  auto root = make<Container>();
  auto kept = make<Shape>();
  root->addChild(kept);
  // Differs from the first fill, so the first step paints.
  std::uint32_t painted = 0;
  int n = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    // Repainting happens only when the fill changes. In the other steps the shape keeps its
    // drawing and gets just a new position, scale or alpha, which is the reuse under test.
    if (st.fill != painted) paint(kept->graphics(), painted = st.fill);
    kept->setPosition(st.x, st.y);
    kept->setScale(st.scale);
    kept->setAlpha(st.alpha);
    auto shown = image(*root);

    // The reference is built from nothing in each step, so it cannot carry pixels over from
    // earlier ones.
    auto freshRoot = make<Container>();
    auto fresh = make<Shape>();
    paint(fresh->graphics(), st.fill);
    fresh->setPosition(st.x, st.y);
    fresh->setScale(st.scale);
    fresh->setAlpha(st.alpha);
    freshRoot->addChild(fresh);
    auto expected = image(*freshRoot);
    // Counting the differing pixels gives one failure per step instead of up to 6400.
    int bad = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if (!colourNear(shown->getPixel32(x, y), expected->getPixel32(x, y), 2)) ++bad;
    EXPECT_EQ(bad, 0);
  }
}

// A rectangle drawn as a path: the same pixels as a rectangle fill, but never taken for one.
Ref<Shape> pathRect(double x, double y, double w, double h, double outline) {
  auto s = make<Shape>();
  Graphics& g = s->graphics();
  if (outline > 0) g.lineStyle(outline, 0);
  g.beginFill(0);
  g.moveTo(x, y);
  g.lineTo(x + w, y);
  g.lineTo(x + w, y + h);
  g.lineTo(x, y + h);
  // Returning to the start draws the fourth side, which the outline needs.
  g.lineTo(x, y);
  g.endFill();
  return s;
}

TEST(Renderer, RectangularMasksClipLikeAnyOtherMask) {
  struct Case {
    const char* name;
    // x to rotation place the mask; holderAlpha fades the container of both objects and
    // contentAlpha the masked object alone.
    double x, y, scaleX, scaleY, rotation, holderAlpha, contentAlpha, outline;
  };
  // The mask is 50 by 40 and its holder adds (3, 2). Scaled onto whole pixels it covers x 15..90
  // and y 11..31. Turned a quarter about (83, 12) it covers x 43..83 and y 12..62. At fractions
  // its left edge lands at 23.4, so the edge pixels are only partly covered.
  const Case cases[] = {
      {"on whole pixels", 20, 15, 1, 1, 0, 1, 1, 0},
      {"scaled onto whole pixels", 12, 9, 1.5, 0.5, 0, 1, 1, 0},
      {"turned a quarter", 80, 10, 1, 1, 90, 1, 1, 0},
      {"inside a faded container", 21, 16, 1.1, 0.9, 0, 0.6, 1, 0},
      {"faded itself", 21, 16, 1, 1, 0, 1, 0.6, 0},
      {"at fractions of a pixel", 20.4, 15.7, 1.37, 0.62, 0, 1, 1, 0},
      {"outlined", 20, 15, 1, 1, 0, 1, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> looks[2];
    for (int asPath = 0; asPath < 2; ++asPath) {
      platform::testing::Driver d(100, 80);
      // A green band behind the content shows through its transparent parts, so wrong blending
      // changes the pixels as well as wrong clipping.
      d.stage().addChild(rect(0, 30, 100, 20, 0x00ff00));
      auto holder = make<Container>();
      holder->setPosition(3, 2);
      holder->setAlpha(c.holderAlpha);
      auto content = make<Container>();
      // The two children overlap and are both translucent, so fading them one by one would differ
      // from fading them as a group.
      content->addChild(rect(0, 0, 90, 70, 0xff0000, 0.7));
      content->addChild(rect(10, 10, 40, 40, 0x0000ff, 0.5));
      content->setAlpha(c.contentAlpha);
      Ref<Shape> mask = pathRect(0, 0, 50, 40, c.outline);
      // Pass 0 swaps the path for a plain drawRect of the same size. clear() removes the line
      // style along with the path, so the outline has to be set again before the fill.
      if (!asPath) {
        mask->graphics().clear();
        if (c.outline > 0) mask->graphics().lineStyle(c.outline, 0);
        mask->graphics().beginFill(0);
        mask->graphics().drawRect(0, 0, 50, 40);
      }
      mask->setPosition(c.x, c.y);
      mask->setScaleX(c.scaleX);
      mask->setScaleY(c.scaleY);
      mask->setRotation(c.rotation);
      holder->addChild(content);
      holder->addChild(mask);
      // Mask and content share a parent, so the holder's offset and alpha apply to both alike.
      content->setMask(mask);
      d.stage().addChild(holder);
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) looks[asPath].push_back(d.pixel(x, y));
    }
    // Pixels were stored row by row, 100 to a row, so index 1234 is (34, 12). The first difference
    // ends the whole test, including the remaining cases.
    for (std::size_t i = 0; i < looks[0].size(); ++i)
      ASSERT_TRUE(colourNear(looks[0][i], looks[1][i], 2))
          << "at (" << i % 100 << ", " << i / 100 << ")";
  }
}

}  // namespace
}  // namespace platform
