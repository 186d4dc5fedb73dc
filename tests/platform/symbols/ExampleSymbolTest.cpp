// The example symbol of FORMAT.md, created, looked at, drawn and pressed.

#include <gtest/gtest.h>

#include "../display/PixelAssert.h"
#include "SymbolFixture.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Shape.h"
#include "platform/symbols/SvgPart.h"
#include "platform/testing/Driver.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

using kvtest::colourNear;

// Written as alpha, red, green, blue, one byte each. kClear has alpha 0, meaning nothing was drawn
// there.
constexpr std::uint32_t kPanel = 0xff3366cc, kBadge = 0xffffcc00, kKnob = 0xff228833,
                        kBar = 0xff404040, kGlyph = 0xff000000, kClear = 0x00000000,
                        kRed = 0xffff0000;

class ExampleSymbol : public kvtest::SymbolTest {
 protected:
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The result may
  // therefore be null, and the tests check it before going on.
  Ref<Symbol> create() {
    Ref<Symbol> s = lib().create("ExampleSymbol");
    EXPECT_TRUE(s) << "resources/symbols/ExampleSymbol.svg must load";
    return s;
  }
  // Finds parts at any depth, such as the badge inside the panel. Gives null if there is no such
  // part or if it is not a Symbol. The symbol's tree owns the result, so the caller keeps the
  // symbol alive while using it.
  static Symbol* part(Symbol& s, const std::string& name) {
    return dynamic_cast<Symbol*>(s.findByName(name));
  }
};

TEST_F(ExampleSymbol, PartsSitWhereTheFileDrawsThem) {
  Ref<Symbol> s = create();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->symbolName(), "ExampleSymbol");
  struct Case {
    const char* name;
    // Measured in the units of the part's own parent, so the badge's 64, 4 counts from the panel's
    // corner.
    double x, y, width, height;
  } cases[] = {
      {"panel", 10, 10, 80, 40},  // placed by its top-left
      {"badge", 64, 4, 12, 12},   // inside panel, in panel's units
      {"button", 110, 10, 60, 30},
      {"knob", 150, 80, 40, 40},  // placed by its transform: the origin is its centre
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Symbol* p = part(*s, c.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), c.name);
    EXPECT_DOUBLE_EQ(p->x(), c.x);
    EXPECT_DOUBLE_EQ(p->y(), c.y);
    EXPECT_DOUBLE_EQ(p->width(), c.width);
    EXPECT_DOUBLE_EQ(p->height(), c.height);
  }
  EXPECT_EQ(s->getChildByName("badge"), nullptr) << "badge is panel's child, not the symbol's";
  Rect knob = part(*s, "knob")->getBounds(s.get());
  // The knob's position is its centre, so its box begins half its size before it: 150 - 20 = 130,
  // and 80 - 20 = 60.
  EXPECT_DOUBLE_EQ(knob.x, 130);
  EXPECT_DOUBLE_EQ(knob.y, 60);

  // The symbol measures its art (the bar at the bottom to the panel at the top), not its
  // viewBox, so fitting it into a box works on what shows.
  Rect b = s->getBounds(nullptr);
  EXPECT_DOUBLE_EQ(b.x, 0);
  EXPECT_DOUBLE_EQ(b.y, 10);
  EXPECT_DOUBLE_EQ(s->width(), 200);
  // The art begins at y 10 and reaches the bottom of the 120-unit document, which leaves 110.
  EXPECT_DOUBLE_EQ(s->height(), 110);
  EXPECT_DOUBLE_EQ(s->documentRect().height, 120);
  auto picture = lib().image("ExampleSymbol");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 200);
  EXPECT_EQ(picture->height(), 110);
  // Done last because it changes the symbol: 100 of 200 units gives a scale of 0.5.
  s->setWidth(100);
  EXPECT_DOUBLE_EQ(s->scaleX(), 0.5);
}

TEST_F(ExampleSymbol, LooksShowOneAtATime) {
  Ref<Symbol> s = create();
  ASSERT_TRUE(s);
  Symbol* btn = part(*s, "button");
  ASSERT_NE(btn, nullptr);
  EXPECT_EQ(btn->totalLooks(), 3);
  EXPECT_EQ(btn->currentLook(), 1) << "an instance starts on look 1";
  // A symbol without looks answers 0 to both questions, while one that has them counts from 1.
  EXPECT_EQ(s->totalLooks(), 0);
  EXPECT_EQ(s->currentLook(), 0);

  struct Case {
    // go is what is asked for and shown is what must appear. Numbers outside 1 to 3 go to the
    // nearest end: 9 shows look 3, and 0 and -2 show look 1.
    int go, shown;
    std::uint32_t colour;
  } cases[] = {{1, 1, 0xffcccccc}, {2, 2, 0xffeeeeee}, {3, 3, 0xff888888},
               {9, 3, 0xff888888}, {0, 1, 0xffcccccc}, {-2, 1, 0xffcccccc}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.go);
    btn->gotoLook(c.go);
    EXPECT_EQ(btn->currentLook(), c.shown);
    for (int n = 1; n <= 3; ++n) {
      ASSERT_NE(btn->look(n), nullptr);
      EXPECT_EQ(btn->look(n)->visible(), n == c.shown) << "look " << n;
    }
    auto bmp = render(*s, 200, 120);
    // The button's corner is at 110, 10, so this point lies 5 units inside it, on the look and
    // clear of the glyph. The glyph is checked at the button's centre, 140, 25.
    EXPECT_TRUE(colourNear(bmp->getPixel32(115, 15), c.colour));
    // The glyph comes after the looks in the file and stays above every one of them.
    EXPECT_TRUE(colourNear(bmp->getPixel32(140, 25), kGlyph));
  }
}

TEST_F(ExampleSymbol, PlaceholdersAreMadeByTheirFactoriesInTheirBoxes) {
  // A copy, because the factory's argument is a reference that is only used during its call.
  PlaceholderSpec seen;
  int calls = 0;
  // Registered before create(), because the factory is called while the symbol is being built.
  lib().registerClass("example.Dial", [&](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
    seen = spec;
    ++calls;
    auto sh = make<Shape>();
    sh->graphics().beginFill(0xff0000);
    // Drawn from 0, 0 in the object's own units. The factory sets no position, so the dial's place
    // checked below comes from the library.
    sh->graphics().drawRect(0, 0, spec.width, spec.height);
    sh->graphics().endFill();
    return sh;
  });
  Ref<Symbol> s = create();
  ASSERT_TRUE(s);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.id, "dial");
  EXPECT_EQ(seen.kind, "instance");
  EXPECT_EQ(seen.className, "example.Dial");
  EXPECT_EQ(seen.symbolName, "ExampleSymbol");
  EXPECT_DOUBLE_EQ(seen.width, 20);
  EXPECT_DOUBLE_EQ(seen.height, 20);
  EXPECT_DOUBLE_EQ(seen.number("level", 0), 0.5);

  DisplayObject* dial = s->getChildByName("dial");
  ASSERT_NE(dial, nullptr);
  EXPECT_DOUBLE_EQ(dial->x(), 10);
  EXPECT_DOUBLE_EQ(dial->y(), 85);

  auto* label = dynamic_cast<TextField*>(s->getChildByName("txtLabel"));
  ASSERT_NE(label, nullptr) << "textfield placeholders become text fields";
  EXPECT_DOUBLE_EQ(label->x(), 10);
  EXPECT_DOUBLE_EQ(label->y(), 60);
  EXPECT_DOUBLE_EQ(label->width(), 100);
  EXPECT_DOUBLE_EQ(label->height(), 20);
  EXPECT_EQ(label->text(), "Hello");
  EXPECT_EQ(label->textColor(), 0x222222u);
  EXPECT_EQ(label->defaultTextFormat().size, 14);

  auto bmp = render(*s, 200, 120);
  // The centre of the dial, 10 + 10 and 85 + 10. The next point, at x 35, is 5 units beyond its
  // right edge and must stay empty.
  EXPECT_TRUE(colourNear(bmp->getPixel32(20, 95), kRed)) << "the factory's object is drawn";
  EXPECT_TRUE(colourNear(bmp->getPixel32(35, 95), kClear));
  // The placeholder rectangles are magenta in the file and must not be drawn.
  for (int y : {62, 78, 87, 103})
    for (int x = 12; x < 110; x += 4) {
      // Rows 62 and 78 cross the label's box, which runs from 60 to 80, and rows 87 and 103 the
      // dial's, from 85 to 105.
      if (x < 30 && y > 84) continue;  // the dial's own drawing
      EXPECT_FALSE(colourNear(bmp->getPixel32(x, y), 0xffff00ff, 40)) << x << "," << y;
    }
}

TEST_F(ExampleSymbol, ThePicturesPixelsShowTheArt) {
  Ref<Symbol> s = create();
  ASSERT_TRUE(s);
  // Points in the symbol's own units. The knob's corner at 132, 62 lies 18 units from the centre
  // both ways, about 25.5 in a straight line, which is beyond the radius of 20 although still
  // inside the box.
  struct Probe {
    int x, y;
    std::uint32_t colour;
  } probes[] = {
      {30, 30, kPanel}, {80, 20, kBadge},  {150, 80, kKnob},
      {100, 115, kBar}, {132, 62, kClear},  // the knob's corner: inside its box, outside the circle
      {195, 5, kClear}, {100, 70, kClear},  // where only a placeholder is
  };
  // Multiplies the points to match the drawing, so at scale 2 the probe at 30, 30 reads the pixel
  // at 60, 60.
  auto check = [&](BitmapData& bmp, double scale) {
    for (auto& p : probes) {
      SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << " at scale " << scale);
      EXPECT_TRUE(colourNear(bmp.getPixel32(int(p.x * scale), int(p.y * scale)), p.colour));
    }
  };
  check(*render(*s, 200, 120), 1);
  // Twice at scale 2: the first draw makes the pixel copy, the second uses it.
  for (int pass = 0; pass < 2; ++pass) check(*render(*s, 400, 240, Matrix{2, 0, 0, 2, 0, 0}), 2);
  auto* knobArt = dynamic_cast<SvgPart*>(part(*s, "knob")->getChildAt(0));
  ASSERT_NE(knobArt, nullptr);
  // Asks for the scale just drawn. Without this check both passes could succeed without a pixel
  // copy ever being made.
  EXPECT_TRUE(knobArt->art()->isCached(2));

  // The panel's drawing leaves the badge out: moving the badge uncovers the panel.
  Symbol* badge = part(*s, "badge");
  // In the panel's units, so the badge now covers 10 to 22 across the symbol and no longer 74 to
  // 86. The point at 80, 20 leaves it and 16, 20 falls in its middle.
  badge->setX(0);
  auto moved = render(*s, 200, 120);
  EXPECT_TRUE(colourNear(moved->getPixel32(80, 20), kPanel));
  EXPECT_TRUE(colourNear(moved->getPixel32(16, 20), kBadge));

  // Parts take colour transforms of their own.
  part(*s, "panel")->setColorTransform(ColorTransform::solid(0xff0000));
  auto tinted = render(*s, 200, 120);
  EXPECT_TRUE(colourNear(tinted->getPixel32(30, 30), kRed));
  // The knob stands beside the panel, not inside it, so the tint must not reach it.
  EXPECT_TRUE(colourNear(tinted->getPixel32(150, 80), kKnob));
}

TEST_F(ExampleSymbol, EachCreateIsAFreshInstance) {
  Ref<Symbol> a = create(), b = create();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  // Changes only a and then looks at b. Parts or state shared between the two would show up there.
  part(*a, "button")->gotoLook(3);
  part(*a, "panel")->setX(50);
  EXPECT_EQ(part(*b, "button")->currentLook(), 1);
  EXPECT_DOUBLE_EQ(part(*b, "panel")->x(), 10);
  EXPECT_NE(part(*a, "panel"), part(*b, "panel"));
}

TEST_F(ExampleSymbol, PressesHitDrawnPixelsAndReachThePart) {
  testing::Driver d(300, 200);
  Ref<Symbol> s = create();
  ASSERT_TRUE(s);
  // Moved off the stage's corner so that stage and symbol coordinates differ. The clicks below add
  // 20 and 30 to points of the symbol.
  s->setPosition(20, 30);
  d.stage().addChild(s);
  std::vector<std::string> clicked;
  std::vector<Subscription> subs;
  // name is captured by value because the loop is over when the clicks arrive, while clicked is
  // shared by reference to collect them in order.
  for (const char* name : {"knob", "button", "panel"})
    subs.push_back(part(*s, name)->on(MouseEvent::CLICK,
                                      [&clicked, name](Event&) { clicked.push_back(name); }));
  int symbolClicks = 0;
  subs.push_back(s->on(MouseEvent::CLICK, [&](Event&) { ++symbolClicks; }));

  d.click(20 + 150, 30 + 80);  // the knob's centre
  d.click(20 + 132, 30 + 62);  // its transparent corner
  d.click(20 + 115, 30 + 15);  // the button, on its look
  // The badge has no listener here. The click reaches the panel because the badge is its child.
  d.click(20 + 80, 30 + 20);   // the badge, inside the panel
  d.click(20 + 100, 30 + 95);  // between the parts: nothing drawn there
  EXPECT_EQ(clicked, (std::vector<std::string>{"knob", "button", "panel"}));
  // Three of the five clicks land on something drawn. The knob's corner and the gap between the
  // parts give the symbol nothing either.
  EXPECT_EQ(symbolClicks, 3) << "clicks bubble from the parts to the symbol";
  // The same point asked both ways: with true the drawn pixels decide, with false the bounding box
  // is enough.
  EXPECT_FALSE(part(*s, "knob")->hitTestPoint(20 + 132, 30 + 62, true));
  EXPECT_TRUE(part(*s, "knob")->hitTestPoint(20 + 132, 30 + 62, false)) << "the box still holds it";
}

TEST_F(ExampleSymbol, UnknownAndUnusableSymbolsGiveNull) {
  // Apart from the first, these are not plain symbol names. The ones with slashes must be refused
  // even where the path would lead to a real file.
  for (const char* name : {"NoSuchSymbol", "../symbols/ExampleSymbol", "symbols/ExampleSymbol", "",
                           ".ExampleSymbol", "Example Symbol"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so the message found below belongs to this attempt.
    log.clear();
    EXPECT_FALSE(lib().create(name));
    EXPECT_FALSE(log.empty()) << "the developer log says why";
  }
  // Well formed, but nested 100000 levels deep. It has to be refused with a message, where code
  // that goes one call deeper per level could run out of stack.
  std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  deep += "</svg>";
  useFiles({{"Broken", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"a\">"},
            {"NotSvg", "<html><body/></html>"},
            {"Empty", ""},
            {"Deep", deep},
            {"Good",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>"}});
  for (const char* name : {"Broken", "NotSvg", "Empty", "Deep"}) {
    SCOPED_TRACE(name);
    log.clear();
    EXPECT_FALSE(lib().create(name));
    // The message must name the file at fault, such as "Broken.svg".
    EXPECT_TRUE(logMentions(std::string(name) + ".svg"));
  }
  // Asked for last, after all the failures, so it also shows that the library still works once
  // they have happened.
  EXPECT_TRUE(lib().create("Good")) << "a broken neighbour does not spoil the library";
}

}  // namespace
}  // namespace platform
