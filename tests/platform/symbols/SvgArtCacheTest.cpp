// Pixel copies of part art: made on the first draw, and drawn pixel for pixel when the
// scale left over after rounding the copy's scale cannot move an edge by half a pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../display/PixelAssert.h"
#include "SymbolFixture.h"
#include "platform/core/Ref.h"
#include "platform/symbols/SvgPart.h"
#include "platform/testing/Driver.h"

namespace platform {
namespace {

using kvtest::colourNear;

constexpr std::uint32_t kRed = 0xffff0000, kClear = 0x00000000, kStage = 0xffffffff;

// A sharp-edged block 60 wide with a round, antialiased end, so a resampled copy shows.
const char* kTile = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <g id="tile"><rect x="0" y="0" width="60" height="40" fill="#ff0000"/>
    <circle cx="60" cy="20" r="13.3" fill="#0000ff"/></g></svg>)svg";

using SvgArtCache = kvtest::SymbolTest;

SvgArt* artOf(Symbol& s) {
  auto* tile = dynamic_cast<Symbol*>(s.getChildByName("tile"));
  return tile ? dynamic_cast<SvgPart*>(tile->getChildAt(0))->art() : nullptr;
}

std::vector<std::uint32_t> pixels(testing::Driver& d, int w, int h) {
  auto bmp = d.backend().render();
  std::vector<std::uint32_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(bmp->getPixel32(x, y));
  return out;
}

TEST_F(SvgArtCache, ScaleLeftOverFromRoundingDrawsTheCopyPixelForPixel) {
  useFiles({{"Tile", kTile}});
  testing::Driver d(120, 80);
  Ref<Symbol> s = lib().create("Tile");
  ASSERT_TRUE(s);
  s->setPosition(10, 20);
  d.stage().addChild(s);
  const auto exact = pixels(d, 120, 80);
  // Sharp: the block's top edge ends on a whole pixel.
  EXPECT_TRUE(colourNear(exact[20 * 120 + 30], kRed, 0));
  EXPECT_TRUE(colourNear(exact[19 * 120 + 30], kStage, 0));

  // The copy made at scale 1 serves these too (the scale rounds to 1): same pixels.
  for (double scale : {0.999879, 1.000121, 0.9996}) {
    SCOPED_TRACE(scale);
    s->setScaleX(scale);
    s->setScaleY(scale);
    EXPECT_EQ(pixels(d, 120, 80), exact);
    EXPECT_TRUE(artOf(*s)->isCached(1));
  }

  // A scale that visibly differs is still drawn to size.
  s->setScaleX(0.9);
  s->setScaleY(0.9);
  auto small = pixels(d, 120, 80);
  EXPECT_TRUE(colourNear(small[30 * 120 + 40], kRed, 0));  // inside the 54 px block
  EXPECT_TRUE(colourNear(small[30 * 120 + 10 + 67], kStage, 0));
}

TEST_F(SvgArtCache, NewArtGetsItsCopyOnTheFirstDrawAndAZoomOnlyWhenItHolds) {
  useFiles({{"Tile", kTile}});
  Ref<Symbol> s = lib().create("Tile");
  ASSERT_TRUE(s);
  SvgArt* art = artOf(*s);
  ASSERT_TRUE(art);
  auto drawAt = [&](double scale) { render(*s, 300, 300, Matrix{scale, 0, 0, scale, 0, 0}); };

  drawAt(1);
  EXPECT_TRUE(art->isCached(1));
  // A single new scale (a resize) is copied at once; scales changing draw after draw (a
  // zoom) are drawn as vectors until one of them is drawn again.
  drawAt(2);
  EXPECT_TRUE(art->isCached(2));
  drawAt(2.1);
  drawAt(2.2);
  drawAt(2.3);
  EXPECT_FALSE(art->isCached(2.2));
  EXPECT_FALSE(art->isCached(2.3));
  drawAt(2.3);
  EXPECT_TRUE(art->isCached(2.3));
  // The copy is the art: the block's far edge at scale 2.3.
  auto bmp = render(*s, 300, 300, Matrix{2.3, 0, 0, 2.3, 0, 0});
  EXPECT_TRUE(colourNear(bmp->getPixel32(40, 91), kRed, 0));
  EXPECT_TRUE(colourNear(bmp->getPixel32(40, 92), kClear, 0));
}

}  // namespace
}  // namespace platform
