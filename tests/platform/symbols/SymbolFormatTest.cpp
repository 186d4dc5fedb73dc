// What symbol files may say beyond the example: transforms, origins, ids used twice,
// hidden layers, looks holding placeholders, symbols placing symbols.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "../display/PixelAssert.h"
#include "SymbolFixture.h"
#include "platform/controls/NumericStepper.h"
#include "platform/symbols/SvgTransform.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

using kvtest::colourNear;

// Packed as alpha, red, green, blue, one byte each from the top. kClear has zero alpha, which is
// what render's transparent image keeps wherever the symbol draws nothing.
constexpr std::uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kGreen = 0xff00ff00,
                        kClear = 0x00000000;

// The 100 by 100 viewBox matches the 100 by 100 images the tests below render without a matrix, so
// a coordinate in the art is also the pixel to check. Changing either size would shift every pixel
// check.
std::string svg(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">" + body + "</svg>";
}

using SymbolFormat = kvtest::SymbolTest;

// Each row sends one point through the parsed matrix instead of comparing matrix entries. An empty
// text must parse as the identity, while an unclosed bracket, a surplus argument or an unknown
// function must give no matrix at all. For rotate(90 10 10), the point (20, 10) lies 10 right of
// the pivot and ends 10 below it, at (10, 20), because y grows downwards.
TEST(SvgTransformParse, ReadsTransformListsLikeLibrsvg) {
  struct Case {
    const char* text;
    bool ok;
    // Read only when ok is true; the rejected rows leave both points at their defaults.
    Point in, out;
  } cases[] = {
      {"", true, {3, 4}, {3, 4}},
      {"translate(10)", true, {0, 0}, {10, 0}},
      {"translate(10,-5.5)", true, {1, 1}, {11, -4.5}},
      {"scale(2) translate(1 1)", true, {0, 0}, {2, 2}},  // right to left
      {"rotate(90 10 10)", true, {20, 10}, {10, 20}},
      {"matrix(1,0,0,1,5,6)", true, {0, 0}, {5, 6}},
      {"translate(1e1 .5)", true, {0, 0}, {10, 0.5}},
      {"rotate(", false, {}, {}},
      {"translate(1 2 3)", false, {}, {}},
      {"spin(4)", false, {}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = SvgTransform::parse(c.text);
    ASSERT_EQ(m.has_value(), c.ok);
    // A rejected text has an empty optional, so the row must end here, before m is dereferenced.
    if (!c.ok) continue;
    Point p = m->apply(c.in);
    EXPECT_NEAR(p.x, c.out.x, 1e-9);
    EXPECT_NEAR(p.y, c.out.y, 1e-9);
  }
}

TEST_F(SymbolFormat, NestedPartsFollowTransformsAndOrigins) {
  // In the symbol's space big covers 10 to 30 on both axes. The blue square starts at 10 + 2 * 5 =
  // 20 and ends at 30, so (15, 15) is red and (25, 25) blue. The bar spans 40 to 60 across and 60
  // to 70 down, which puts its centre origin at (50, 65).
  useFiles({{"Nest", svg(R"svg(
    <g id="big" transform="translate(10 10) scale(2)">
      <rect width="10" height="10" fill="#ff0000"/>
      <g id="small"><rect x="5" y="5" width="5" height="5" fill="#0000ff"/></g>
    </g>
    <g id="spin" data-kv-origin="center"><rect x="40" y="60" width="20" height="10" fill="#00ff00"/></g>
  )svg")}});
  Ref<Symbol> s = lib().create("Nest");
  ASSERT_TRUE(s);
  auto* big = dynamic_cast<Symbol*>(s->getChildByName("big"));
  ASSERT_NE(big, nullptr);
  EXPECT_DOUBLE_EQ(big->x(), 10);
  EXPECT_DOUBLE_EQ(big->scaleX(), 2);
  DisplayObject* small = big->getChildByName("small");
  ASSERT_NE(small, nullptr);
  EXPECT_DOUBLE_EQ(small->x(), 5) << "in big's own units";
  EXPECT_DOUBLE_EQ(small->width(), 5);
  DisplayObject* spin = s->getChildByName("spin");
  ASSERT_NE(spin, nullptr);
  EXPECT_DOUBLE_EQ(spin->x(), 50);
  EXPECT_DOUBLE_EQ(spin->y(), 65);

  auto bmp = render(*s, 100, 100);
  EXPECT_TRUE(colourNear(bmp->getPixel32(15, 15), kRed));
  EXPECT_TRUE(colourNear(bmp->getPixel32(25, 25), kBlue));
  EXPECT_TRUE(colourNear(bmp->getPixel32(42, 65), kGreen));

  // Turning about the centre: the 20 × 10 bar stands up around the same point.
  spin->setRotation(90);
  // x counts in big's units, so 0 puts the blue square's left edge at 10 in the symbol. It now
  // covers 10 to 20 across and still 20 to 30 down, which uncovers red at (25, 25). The turned bar
  // covers 45 to 55 across and 55 to 75 down, so (50, 73) is filled and (42, 65) empty.
  small->setX(0);
  bmp = render(*s, 100, 100);
  EXPECT_TRUE(colourNear(bmp->getPixel32(50, 73), kGreen));
  EXPECT_TRUE(colourNear(bmp->getPixel32(42, 65), kClear));
  EXPECT_TRUE(colourNear(bmp->getPixel32(12, 22), kBlue)) << "small moved within big";
  EXPECT_TRUE(colourNear(bmp->getPixel32(25, 25), kRed));
}

TEST_F(SymbolFormat, LooksOfDifferentPartsMayShareIds) {
  // Editors write look1 in every part; each part still shows its own.
  useFiles({{"Twins", svg(R"svg(
    <g id="a"><g id="look1"><rect width="10" height="10" fill="#ff0000"/></g>
              <g id="look2"><rect width="10" height="10" fill="#0000ff"/></g></g>
    <g id="b"><g id="look1"><rect x="50" width="10" height="10" fill="#00ff00"/></g>
              <g id="look2"><rect x="50" width="10" height="10" fill="#0000ff"/></g></g>
  )svg")}});
  Ref<Symbol> s = lib().create("Twins");
  ASSERT_TRUE(s);
  auto* a = dynamic_cast<Symbol*>(s->getChildByName("a"));
  auto* b = dynamic_cast<Symbol*>(s->getChildByName("b"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->totalLooks(), 2);
  EXPECT_EQ(b->totalLooks(), 2);
  auto bmp = render(*s, 100, 100);
  EXPECT_TRUE(colourNear(bmp->getPixel32(5, 5), kRed));
  EXPECT_TRUE(colourNear(bmp->getPixel32(55, 5), kGreen));
  // Only a is switched. If the repeated ids were looked up across the whole file, b could change
  // too or show a's art, so its green pixel is checked again afterwards.
  a->gotoLook(2);
  bmp = render(*s, 100, 100);
  EXPECT_TRUE(colourNear(bmp->getPixel32(5, 5), kBlue));
  EXPECT_TRUE(colourNear(bmp->getPixel32(55, 5), kGreen));
}

TEST_F(SymbolFormat, LayersHiddenInTheFileCanBeShown) {
  useFiles({{"Layers", svg(R"svg(
    <g id="hidden" style="fill:#ff0000;display:none"><rect width="10" height="10"/></g>
    <g id="btn">
      <g id="look1"><rect x="50" width="10" height="10" fill="#00ff00"/></g>
      <g id="look2" display="none"><rect x="50" width="10" height="10" fill="#0000ff"/></g>
    </g>
  )svg")}});
  Ref<Symbol> s = lib().create("Layers");
  ASSERT_TRUE(s);
  // The part has to exist although the file hides it: display:none becomes visible() == false on
  // the object, and setVisible can undo it. The rect has no fill of its own, so the red pixel
  // later also shows that the group's fill, written in the same style attribute, is kept.
  DisplayObject* hidden = s->getChildByName("hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->visible());
  EXPECT_TRUE(colourNear(render(*s, 100, 100)->getPixel32(5, 5), kClear));
  hidden->setVisible(true);
  static_cast<Symbol*>(s->getChildByName("btn"))->gotoLook(2);
  auto bmp = render(*s, 100, 100);
  EXPECT_TRUE(colourNear(bmp->getPixel32(5, 5), kRed));
  EXPECT_TRUE(colourNear(bmp->getPixel32(55, 5), kBlue)) << "an editor-hidden look still shows";
}

TEST_F(SymbolFormat, PlaceholdersInLooksAndSymbolsInSymbols) {
  useFiles({{"Outer", svg(R"svg(
    <g id="btn"><g id="look1"><rect width="40" height="20" fill="#00ff00"/>
      <rect id="lbl" data-kv="textfield" x="4" y="2" width="30" height="16" data-kv-text="OK"/></g></g>
    <g transform="translate(20 30) scale(2)">
      <rect id="inner" data-kv="instance" data-kv-class="Inner" x="5" y="5" width="10" height="10"/>
    </g>
    <rect id="self" data-kv="instance" data-kv-class="Outer" x="0" y="90" width="5" height="5"/>
    <circle id="meter" data-kv="meter" cx="80" cy="80" r="10"/>
    <rect id="stepperTempo" data-kv="stepper" x="50" y="0" width="40" height="16"
          data-kv-min="40" data-kv-max="300" data-kv-step="1" data-kv-value="120"/>
  )svg")},
            {"Inner", svg(R"svg(<rect width="10" height="10" fill="#0000ff"/>)svg")}});
  Ref<Symbol> s = lib().create("Outer");
  ASSERT_TRUE(s);
  auto* btn = dynamic_cast<Symbol*>(s->getChildByName("btn"));
  ASSERT_NE(btn, nullptr);
  // lbl's parent is the look, not btn, so this search has to reach below btn's direct children.
  DisplayObject* lbl = btn->findByName("lbl");
  ASSERT_NE(lbl, nullptr);
  EXPECT_EQ(lbl->parent(), btn->look(1)) << "the field lives in its look";
  EXPECT_DOUBLE_EQ(lbl->x(), 4);

  // A class that names a symbol file gives an instance of that symbol, in a box moved
  // and scaled by the groups around the placeholder.
  auto* inner = dynamic_cast<Symbol*>(s->getChildByName("inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->symbolName(), "Inner");
  // The group's transform applies to the placeholder's corner: 20 + 2 * 5 = 30 across and 30 + 2 *
  // 5 = 40 down.
  EXPECT_DOUBLE_EQ(inner->x(), 30);
  EXPECT_DOUBLE_EQ(inner->y(), 40);
  EXPECT_TRUE(colourNear(render(*s, 100, 100)->getPixel32(35, 45), kBlue));

  // A symbol placing itself stops at once; a kind nobody registered gets a stand-in.
  DisplayObject* self = s->getChildByName("self");
  ASSERT_NE(self, nullptr);
  // The null cast is the wanted result: the child keeps its name but is not another Outer, which
  // would contain itself again.
  EXPECT_EQ(dynamic_cast<Symbol*>(self), nullptr);
  EXPECT_TRUE(logMentions("contains an instance of itself"));
  ASSERT_NE(s->getChildByName("meter"), nullptr);
  EXPECT_TRUE(logMentions("kind 'meter'"));

  // Steppers are the platform's, with the range the file gives.
  auto* tempo = dynamic_cast<NumericStepper*>(s->getChildByName("stepperTempo"));
  ASSERT_NE(tempo, nullptr);
  EXPECT_EQ(tempo->value(), 120);
  EXPECT_EQ(tempo->minimum(), 40);
  EXPECT_EQ(tempo->maximum(), 300);
  EXPECT_DOUBLE_EQ(tempo->x(), 50);
  EXPECT_DOUBLE_EQ(tempo->stepperWidth(), 40);

  // Registered kinds serve it next time, with the circle's box.
  PlaceholderSpec seen;
  // The lambda writes to the local variable seen by reference, so it must not run once this test
  // body has ended. The fixture's TearDown resets the factories.
  lib().registerKind("meter", [&](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
    seen = spec;
    return make<Container>();
  });
  ASSERT_TRUE(lib().create("Outer"));
  EXPECT_EQ(seen.id, "meter");
  // The circle's box runs from 80 - 10 = 70 and is 2 * 10 = 20 wide.
  EXPECT_DOUBLE_EQ(seen.x, 70);
  EXPECT_DOUBLE_EQ(seen.width, 20);
}

// One factory throws and the other returns null. Neither may fail the whole symbol: create still
// succeeds, both children can be found by name, and the log tells the two cases apart.
TEST_F(SymbolFormat, FailingFactoriesGetAStandIn) {
  useFiles({{"Host", svg(R"svg(<rect id="a" data-kv="instance" data-kv-class="x.Throws"/>
                            <rect id="b" data-kv="instance" data-kv-class="x.Null"/>)svg")}});
  lib().registerClass("x.Throws", [](const PlaceholderSpec&) -> Ref<DisplayObject> {
    throw std::runtime_error("no art");
  });
  lib().registerClass("x.Null",
                      [](const PlaceholderSpec&) -> Ref<DisplayObject> { return nullptr; });
  Ref<Symbol> s = lib().create("Host");
  ASSERT_TRUE(s);
  EXPECT_NE(s->getChildByName("a"), nullptr);
  EXPECT_NE(s->getChildByName("b"), nullptr);
  // This is the exception's own text, so the log has to pass on what() and not just report a
  // failure.
  EXPECT_TRUE(logMentions("no art"));
  EXPECT_TRUE(logMentions("made nothing"));
}

}  // namespace
}  // namespace platform
