// Parts that stand in a rotated space: their bounds are those of their art in their own
// axes, so sizing them works as for any display object, and they still draw and hit where
// their art is.

#include <gtest/gtest.h>

#include <cmath>

#include "../display/PixelAssert.h"
#include "SymbolFixture.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

using kvtest::colourNear;

constexpr std::uint32_t kRed = 0xffff0000, kClear = 0x00000000;

std::string svg(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 300 300\">" + body + "</svg>";
}

using SymbolRotatedPart = kvtest::SymbolTest;

TEST_F(SymbolRotatedPart, BoundsAreInTheOwnAxesAndSizingDrawingAndHitsFollow) {
  const double sn = std::sin(M_PI / 6), cs = std::cos(M_PI / 6);
  struct Case {
    const char* name;
    const char* body;
    Rect box;         // the pole's bounds in its own space
    Point centre;     // the ellipse's centre in the pole's own space
    double rotation;  // the pole's rotation in its parent
  } cases[] = {
      {"rotate about a point",
       R"svg(
        <g id="pole" transform="rotate(30 150 150)">
          <ellipse cx="150" cy="150" rx="8.5" ry="64.5" fill="#ff0000"/></g>)svg",
       {141.5, 85.5, 17, 129},
       {150, 150},
       30},
      {"translate and rotate, stroked",
       R"svg(
        <g id="pole" transform="translate(150 150) rotate(30)">
          <ellipse rx="8.5" ry="64.5" fill="#ff0000" stroke="#ff0000" stroke-width="2"/></g>)svg",
       {-9.5, -65.5, 19, 131},
       {0, 0},
       30},
      // No transform of its own: placed by its top-left, in the rotated parent's axes.
      {"inside a rotated part",
       R"svg(
        <g id="arm" transform="translate(150 150) rotate(30)">
          <g id="pole"><ellipse rx="8.5" ry="64.5" fill="#ff0000"/></g></g>)svg",
       {0, 0, 17, 129},
       {8.5, 64.5},
       0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    useFiles({{"Pole", svg(c.body)}});
    Ref<Symbol> s = lib().create("Pole");
    ASSERT_TRUE(s);
    DisplayObject* pole = s->findByName("pole");
    ASSERT_NE(pole, nullptr);
    EXPECT_DOUBLE_EQ(pole->rotation(), c.rotation);

    Rect b = pole->getBounds(pole);
    EXPECT_NEAR(b.x, c.box.x, 0.01);
    EXPECT_NEAR(b.y, c.box.y, 0.01);
    EXPECT_NEAR(b.width, c.box.width, 0.01);
    EXPECT_NEAR(b.height, c.box.height, 0.01);
    // In the parent's space: the box around the turned box.
    double w = c.rotation ? c.box.width * cs + c.box.height * sn : c.box.width;
    double h = c.rotation ? c.box.width * sn + c.box.height * cs : c.box.height;
    EXPECT_NEAR(pole->width(), w, 0.01);
    EXPECT_NEAR(pole->height(), h, 0.01);

    // Inside and outside the ellipse, in the pole's own units (the side points lie inside
    // the box around it).
    auto check = [&](const char* when) {
      const double halfLength = 64.5;
      SCOPED_TRACE(when);
      struct Probe {
        double dx, dy;
        bool inside;
      } probes[] = {{0, 0, true},
                    {0, -halfLength + 5, true},
                    {0, halfLength - 5, true},
                    {0, -halfLength - 6, false},
                    {0, halfLength + 6, false},
                    {12, 0, false},
                    {-12, 0, false}};
      // The first draw is vectors, the second comes from the pixel copy.
      for (int pass = 0; pass < 2; ++pass) {
        auto bmp = render(*s, 600, 600);
        for (auto& p : probes) {
          Point g = pole->localToGlobal({c.centre.x + p.dx, c.centre.y + p.dy});
          SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << p.dx << ", " << p.dy);
          ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.x < 600 && g.y < 600);
          std::uint32_t px = bmp->getPixel32(int(std::floor(g.x)), int(std::floor(g.y)));
          EXPECT_TRUE(colourNear(px, p.inside ? kRed : kClear));
          EXPECT_EQ(pole->hitTestPoint(g.x, g.y, true), p.inside);
        }
      }
    };
    check("as in the file");

    pole->setHeight(2 * pole->height());
    EXPECT_NEAR(pole->scaleY(), 2, 1e-9);
    EXPECT_DOUBLE_EQ(pole->scaleX(), 1);
    if (!c.rotation) {
      EXPECT_NEAR(pole->height(), 2 * c.box.height, 0.01);
    }
    check("twice as long");
  }
}

TEST_F(SymbolRotatedPart, CopiesOfATurnedPartDrawWhole) {
  // The copy shows the pole turned by the pole's own transform.
  useFiles({{"Copy", svg(R"svg(
    <g id="pole" transform="translate(200 150) rotate(30)">
      <ellipse rx="8.5" ry="64.5" fill="#ff0000"/></g>
    <g id="copy"><use href="#pole" x="-100"/></g>)svg")}});
  Ref<Symbol> s = lib().create("Copy");
  ASSERT_TRUE(s);
  DisplayObject* copy = s->findByName("copy");
  ASSERT_NE(copy, nullptr);
  const double sn = std::sin(M_PI / 6), cs = std::cos(M_PI / 6);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "from the pixel copy" : "as vectors");
    auto bmp = render(*s, 300, 300);
    for (double along : {-60.0, 0.0, 60.0}) {
      double x = 100 - along * sn, y = 150 + along * cs;
      EXPECT_TRUE(colourNear(bmp->getPixel32(int(x), int(y)), kRed)) << along;
      EXPECT_TRUE(copy->hitTestPoint(x, y, true)) << along;
    }
  }
}

}  // namespace
}  // namespace platform
