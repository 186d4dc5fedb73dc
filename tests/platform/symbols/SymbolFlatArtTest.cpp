// Flat art (a level or upright line, a path with no height) inside a part counts by what it
// draws: the part's box, its place and its presses stay where its art is, never stretched
// to the file's origin.

#include <gtest/gtest.h>

#include "SymbolFixture.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

std::string svg(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 300 300\">" + body + "</svg>";
}

using SymbolFlatArt = kvtest::SymbolTest;

TEST_F(SymbolFlatArt, APartHoldingFlatArtKeepsTheBoxOfItsArt) {
  // A 40 x 20 button at (100, 50) with a rule under or beside it.
  const std::string face = R"svg(<rect x="100" y="50" width="40" height="20" fill="#f00"/>)svg";
  struct Case {
    const char* name;
    const char* rule;
    Rect box;  // in the symbol's space
  } cases[] = {
      {"level line, no stroke",
       R"svg(<line x1="100" y1="80" x2="140" y2="80"/>)svg",
       {100, 50, 40, 20}},
      {"level line, stroked",
       R"svg(<line x1="100" y1="80" x2="140" y2="80" stroke="#000"/>)svg",
       {100, 50, 40, 30.5}},
      {"upright line, stroked",
       R"svg(<line x1="150" y1="50" x2="150" y2="70" stroke="#000" stroke-width="2"/>)svg",
       {100, 50, 51, 20}},
      {"flat path", R"svg(<path d="M100 80 H140" fill="none"/>)svg", {100, 50, 40, 20}},
      {"flat line in a shifted group",
       R"svg(<g transform="translate(20 10)"><line x1="80" y1="60" x2="120" y2="60"/></g>)svg",
       {100, 50, 40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useFiles({{"Btn", svg("<g id=\"btn\">" + face + c.rule + "</g>")}});
    Ref<Symbol> s = lib().create("Btn");
    ASSERT_TRUE(s);
    DisplayObject* btn = s->findByName("btn");
    ASSERT_NE(btn, nullptr);
    const Rect b = btn->getBounds(s.get());
    EXPECT_NEAR(b.x, c.box.x, 0.01);
    EXPECT_NEAR(b.y, c.box.y, 0.01);
    EXPECT_NEAR(b.width, c.box.width, 0.01);
    EXPECT_NEAR(b.height, c.box.height, 0.01);
    // Placed by the top-left of what it draws.
    EXPECT_NEAR(btn->x(), 100, 0.01);
    EXPECT_NEAR(btn->y(), 50, 0.01);
    // A press on the face lands on it; one near the origin does not.
    EXPECT_TRUE(btn->hitTestPoint(120, 60, false));
    EXPECT_FALSE(btn->hitTestPoint(20, 20, false));
  }
}

}  // namespace
}  // namespace platform
