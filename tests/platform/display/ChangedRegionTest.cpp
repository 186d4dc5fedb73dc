// Drawing only what changed gives exactly the pixels of drawing everything: random
// sequences of moves, scaling, turning, fading, hiding, new looks, glows, masks, colour
// transforms, additions, removals and restacking, each frame compared with a full redraw.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/testing/Driver.h"
#include "platform/text/TextField.h"

using namespace platform;

namespace {

constexpr int kW = 240, kH = 180;

// The whole stage drawn from nothing, without touching what the renderer remembers.
std::vector<std::uint32_t> fullRedraw(Stage& stage) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(s);
  // The backend's frames have a white background, so this surface must be white before the stage
  // is drawn over it.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Renderer::renderLocal(stage, cr, Matrix());
  cairo_destroy(cr);
  // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
  cairo_surface_flush(s);
  std::vector<std::uint32_t> px(std::size_t(kW) * kH);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  // Rows are copied one at a time because the stride may be longer than kW * 4 bytes, and padding
  // must not enter the comparison.
  for (int y = 0; y < kH; ++y) std::memcpy(&px[std::size_t(y) * kW], data + y * stride, kW * 4);
  cairo_surface_destroy(s);
  return px;
}

// Renders the next frame through the backend, which redraws what changed since its last one, and
// packs the pixels in the same layout as fullRedraw() so that the two compare index by index. Each
// call moves the backend on by a frame, so the damage it reports is counted from the call before.
std::vector<std::uint32_t> changedRedraw(platform::testing::Driver& d) {
  Ref<BitmapData> b = d.backend().render();
  cairo_surface_t* s = b->surface();
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  std::vector<std::uint32_t> px(std::size_t(kW) * kH);
  for (int y = 0; y < kH; ++y) std::memcpy(&px[std::size_t(y) * kW], data + y * stride, kW * 4);
  return px;
}

// A random scene and the changes made to it, all taken from one seeded generator, so that a
// failing seed and step can be run again with the same build. The vectors keep a Ref to each
// object made, even after it is removed from its container, so later changes also reach objects
// that are off the stage.
class Scene {
 public:
  explicit Scene(unsigned seed) : rng_(seed) {}

  void build(Stage& stage) {
    for (int i = 0; i < 3; ++i) {
      auto c = make<Container>();
      c->setPosition(pick(0, kW - 60), pick(0, kH - 60));
      stage.addChild(c);
      containers_.push_back(c);
    }
    // The four shapes go into containers 0, 1, 2 and 0.
    for (int i = 0; i < 4; ++i) containers_[i % 3]->addChild(newShape());
    auto t = make<TextField>();
    t->setText("Changed pixels");
    t->setPosition(10, 10);
    texts_.push_back(t);
    containers_[0]->addChild(t);
    // A container inside another.
    auto inner = make<Container>();
    inner->addChild(newShape());
    containers_[1]->addChild(inner);
    // Added after the loops above, so it is containers_[3]. It can be changed by itself while its
    // parent, containers_[1], also moves, fades or scales it.
    containers_.push_back(inner);
  }

  // One random change; returns what it did (for the failure message).
  std::string change(Stage& stage) {
    switch (int(pick(0, 12))) {
      case 0: {
        DisplayObject* o = anyObject();
        o->setPosition(o->x() + pick(-30, 30), o->y() + pick(-30, 30));
        return "move";
      }
      case 1:
        anyObject()->setScale(0.5 + pick(0, 1.5));
        // last_ describes the object as it was before the new scale, since anyObject() fills it in
        // when it picks.
        return "scale " + last_;
      case 2:
        anyObject()->setRotation(pick(-90, 90));
        return "rotate";
      case 3:
        anyObject()->setAlpha(pick(0, 1));
        return "fade";
      case 4: {
        DisplayObject* o = anyObject();
        o->setVisible(!o->visible());
        return "visibility";
      }
      case 5: {
        if (shapes_.empty()) return "nothing";
        // Taking 0.01 off the upper bound keeps the index below size() even if the distribution
        // rounds up to its bound: with 4 shapes the range is 0 to 3.99, which gives 0 to 3.
        auto& s = shapes_[std::size_t(pick(0, double(shapes_.size()) - 0.01))];
        draw(*s);
        return "new look";
      }
      case 6: {
        GlowFilter g;
        g.color = 0x0000ff;
        g.blurX = g.blurY = pick(1, 10);
        DisplayObject* o = anyObject();
        // Toggling makes the area an object covers shrink as well as grow, and the pixels of a
        // glow that has gone must be cleaned up too.
        if (o->filters().empty())
          o->setFilters({g});
        else
          o->setFilters({});
        return "glow on " + describe(o);
      }
      case 7: {
        // A shape masks another (or stops masking).
        if (shapes_.size() < 2) return "nothing";
        auto& a = shapes_[std::size_t(pick(0, double(shapes_.size()) - 0.01))];
        auto& b = shapes_[std::size_t(pick(0, double(shapes_.size()) - 0.01))];
        // Keeps masking one level deep: a shape never masks itself, masks one object at most, and
        // is never masked while it serves as a mask. When a already has a mask, b is not that mask
        // but just a second shape that passed the test, and a's mask is taken off.
        if (a == b || a->maskedObject() || b->maskedObject() || b->mask()) return "nothing";
        a->setMask(a->mask() ? nullptr : b);
        return "mask";
      }
      case 8: {
        auto& c = containers_[std::size_t(pick(0, double(containers_.size()) - 0.01))];
        // In an empty container the range is 0 to 0, so the shape goes in at index 0.
        c->addChildAt(newShape(), int(pick(0, c->numChildren())));
        return "add to " + describe(c.get());
      }
      case 9: {
        auto& c = containers_[std::size_t(pick(0, double(containers_.size()) - 0.01))];
        if (c->numChildren() == 0) return "nothing";
        DisplayObject* child = c->getChildAt(int(pick(0, c->numChildren() - 0.01)));
        // Containers stay in the tree; only shapes and text are taken out. A removed object is not
        // added again, but its vector still holds it and it can be picked.
        if (dynamic_cast<Container*>(child)) return "nothing";
        c->removeChild(child);
        return "remove";
      }
      case 10: {
        auto& c = containers_[std::size_t(pick(0, double(containers_.size()) - 0.01))];
        if (c->numChildren() < 2) return "nothing";
        // Moves the bottom child to the top, which changes pixels only where it overlaps its
        // siblings.
        c->setChildIndex(c->getChildAt(0), c->numChildren() - 1);
        return "restack";
      }
      case 11: {
        ColorTransform ct;
        ct.redMultiplier = pick(0, 1);
        ct.blueOffset = pick(0, 120);
        anyObject()->setColorTransform(ct);
        return "colour";
      }
      default:
        texts_[0]->setText(std::string("Text ") + std::to_string(int(pick(0, 1000))));
        (void)stage;
        return "text";
    }
  }

 private:
  std::mt19937 rng_;
  std::vector<Ref<Container>> containers_;
  std::vector<Ref<Shape>> shapes_;
  std::vector<Ref<TextField>> texts_;

  // Each call advances rng_, so adding, removing or reordering picks changes all later choices for
  // a given seed.
  double pick(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  Ref<Shape> newShape() {
    auto s = make<Shape>();
    draw(*s);
    // Offsets may be negative, so a shape can reach past its container's origin and, near the
    // border, past the edge of the stage.
    s->setPosition(pick(-10, 80), pick(-10, 60));
    shapes_.push_back(s);
    return s;
  }

  // Also used on shapes that are already shown, so clear() comes first: the new look replaces the
  // old one and may cover less than it did.
  void draw(Shape& s) {
    Graphics& g = s.graphics();
    g.clear();
    std::uint32_t colour = std::uint32_t(pick(0, 0xffffff));
    if (pick(0, 1) < 0.5) g.lineStyle(pick(1, 4), 0x202020);
    g.beginFill(colour, pick(0.3, 1));
    if (pick(0, 1) < 0.5)
      g.drawRect(0, 0, pick(5, 60), pick(5, 40));
    else
      g.drawCircle(20, 20, pick(4, 25));
    g.endFill();
  }

  static std::string describe(DisplayObject* o) {
    std::string s = dynamic_cast<Container*>(o) ? "container"
                    : dynamic_cast<Shape*>(o)   ? "shape"
                                                : "text";
    if (o->maskedObject()) s += "(a mask)";
    if (o->mask()) s += "(masked)";
    // A missing parent is enough to mean off stage, because containers are never removed.
    if (!o->parent()) s += "(off stage)";
    if (!o->filters().empty()) s += "(glows)";
    return s;
  }
  std::string last_;

  DisplayObject* anyObject() {
    DisplayObject* o = pickObject();
    last_ = describe(o);
    return o;
  }
  // Treats the three lists as one, so each object has about the same chance. Just after build()
  // there are 4 containers, 5 shapes and 1 text: index 6 becomes 6 - 4 = 2 and gives shapes_[2],
  // while index 9 goes down to 5, then to 0, and gives texts_[0].
  DisplayObject* pickObject() {
    std::size_t n = containers_.size() + shapes_.size() + texts_.size();
    std::size_t i = std::size_t(pick(0, double(n) - 0.01));
    if (i < containers_.size()) return containers_[i].get();
    i -= containers_.size();
    if (i < shapes_.size()) return shapes_[i].get();
    i -= shapes_.size();
    return texts_[i].get();
  }
};

}  // namespace

TEST(ChangedRegion, EveryFrameEqualsAFullRedrawOverRandomChanges) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    platform::testing::Driver d(kW, kH);
    Scene scene(seed);
    scene.build(d.stage());
    // The first frame is drawn whole; taking it here makes the frames in the loop depend on change
    // tracking.
    changedRedraw(d);
    std::string done;
    for (int step = 0; step < 120; ++step) {
      // One, two and three changes in turn, so that some frames must combine several changed areas
      // or several changes to one object.
      int changes = 1 + step % 3;
      done.clear();
      for (int i = 0; i < changes; ++i) done += scene.change(d.stage()) + " ";
      auto partial = changedRedraw(d);
      auto full = fullRedraw(d.stage());
      // differ counts the wrong pixels and first keeps the earliest index, which the message
      // splits into x and y: 500 is (20, 2) at a width of 240.
      std::size_t differ = 0, first = 0;
      for (std::size_t p = 0; p < full.size(); ++p)
        if (partial[p] != full[p] && differ++ == 0) first = p;
      // Ends the test at the first wrong frame, since a wrong pixel could stay in the backend's
      // picture and show up again in later steps.
      ASSERT_EQ(differ, 0u) << "step " << step << " after: " << done << "; first at (" << first % kW
                            << ", " << first / kW << "): " << std::hex << partial[first]
                            << " drawn, " << full[first] << " in full";
    }
  }
}

TEST(ChangedRegion, AFrameDrawsOnlyAroundWhatChanged) {
  platform::testing::Driver d(kW, kH);
  auto a = make<Shape>();
  a->graphics().beginFill(0xff0000);
  a->graphics().drawRect(0, 0, 10, 10);
  a->setPosition(20, 20);
  auto b = make<Shape>();
  b->graphics().beginFill(0x00ff00);
  b->graphics().drawRect(0, 0, 10, 10);
  b->setPosition(150, 100);
  d.stage().addChild(a);
  d.stage().addChild(b);
  d.backend().render();
  EXPECT_EQ(d.backend().lastDamage().area(), (long long)kW * kH) << "the first frame is all";

  a->setX(24);  // old and new place of a, a little wider for edges
  d.backend().render();
  // The old and new places together span x 20 to 34 and y 20 to 30, which is 140 pixels. The limit
  // of 900 leaves room for a margin at the edges but fails if the area reaches b or takes in the
  // whole stage of 43200.
  EXPECT_GT(d.backend().lastDamage().area(), 14 * 10);
  EXPECT_LT(d.backend().lastDamage().area(), 30 * 30);

  d.backend().render();  // nothing changed: nothing drawn
  EXPECT_TRUE(d.backend().lastDamage().empty());
}

namespace {

// The offset is part of the drawing and the shape's own position stays at 0, so a test can move
// the shape later without losing the offset.
Ref<Shape> box(double x, double y, double w, double h, std::uint32_t rgb, double alpha = 1) {
  auto s = make<Shape>();
  s->graphics().beginFill(rgb, alpha);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

Ref<Shape> disc(double cx, double cy, double r, std::uint32_t rgb) {
  auto s = make<Shape>();
  s->graphics().beginFill(rgb);
  s->graphics().drawCircle(cx, cy, r);
  s->graphics().endFill();
  return s;
}

// A masked scene and what one frame changes in it.
struct MaskedCase {
  const char* name;
  // Fills the list with the objects that step will change; step finds them by index, so the two
  // must agree on the order.
  std::function<void(Stage&, std::vector<Ref<DisplayObject>>&)> build;
  // Gets the frame number and works out absolute values from it, so frames do not build on each
  // other.
  std::function<void(std::vector<Ref<DisplayObject>>&, int)> step;
};

// A window-like holder: an outlined, translucent content larger than its rectangular mask.
Ref<Container> clipped(Stage& stage, std::vector<Ref<DisplayObject>>& keep,
                       Ref<DisplayObject> mask) {
  auto holder = make<Container>();
  auto content = make<Container>();
  content->graphics().lineStyle(1.5, 0x203060);
  content->graphics().beginFill(0xd8e6f5, 0.8);
  content->graphics().drawRoundRect(0, 0, 150, 110, 12);
  content->graphics().endFill();
  content->addChild(disc(40, 40, 25, 0xc04020));
  holder->addChild(content);
  // The mask is a sibling of the content: it follows the holder, but moving the content slides it
  // behind a mask that stays put.
  holder->addChild(mask);
  content->setMask(mask);
  stage.addChild(holder);
  // Replaces whatever the list held. The steps below count on this order: k[0] is the holder, k[1]
  // the content and k[2] the mask.
  keep = {holder, content, mask};
  return holder;
}

}  // namespace

TEST(ChangedRegion, FramesWithMasksDrawOnlyTheirChangesAndEqualAFullRedraw) {
  // Fractional steps keep the antialiased edges of masks and contents moving across pixels.
  const std::vector<MaskedCase> cases = {
      {"content moves inside a rectangular mask",
       [](Stage& s, auto& k) {
         auto m = box(10, 8, 90, 70, 0);
         clipped(s, k, m)->setPosition(20, 15);
       },
       [](auto& k, int i) { k[1]->setPosition(-20 + i * 1.7, -10 + i * 0.6); }},
      {"a rectangular mask moves, on and off whole pixels",
       [](Stage& s, auto& k) { clipped(s, k, box(0, 0, 80, 60, 0))->setPosition(30, 30); },
       [](auto& k, int i) { k[2]->setPosition(i * 2.5, i * 1.5); }},
      {"a rectangular mask off whole pixels, content moving",
       [](Stage& s, auto& k) { clipped(s, k, box(10.5, 8.25, 90, 70, 0))->setPosition(20, 15); },
       [](auto& k, int i) { k[1]->setPosition(-20 + i * 1.7, -10 + i * 0.6); }},
      {"a scaled container mask over faded content",
       [](Stage& s, auto& k) {
         auto m = make<Container>();
         m->graphics().beginFill(0);
         m->graphics().drawRect(0, 0, 100, 100);
         // The uneven scale turns the 100 by 100 square into 83 by 61 in the holder.
         m->setScaleX(0.83);
         m->setScaleY(0.61);
         clipped(s, k, m)->setPosition(40, 20);
         k[1]->setAlpha(0.7);
       },
       [](auto& k, int i) { k[0]->setPosition(40 + i * 3.3, 20 + i * 0.4); }},
      {"a rotated mask turns",
       [](Stage& s, auto& k) {
         // Drawn around its own origin, so it turns about its centre, which the next line puts at
         // the middle of the 150 by 110 content.
         auto m = box(-40, -30, 80, 60, 0);
         m->setPosition(75, 55);
         clipped(s, k, m)->setPosition(10, 10);
       },
       [](auto& k, int i) { k[2]->setRotation(7 + i * 9.5); }},
      {"a round mask moves over moving content",
       [](Stage& s, auto& k) { clipped(s, k, disc(60, 50, 35, 0))->setPosition(25, 25); },
       [](auto& k, int i) {
         // Mask and content move in the same frame, in different directions, so neither one's old
         // and new place is enough by itself.
         k[2]->setX(i * 2.6);
         k[1]->setY(i * -0.9);
       }},
      {"a masked window over another, the lower one moving",
       [](Stage& s, auto& k) {
         // clipped() overwrites the list it is given, so each window needs its own. Only the
         // holders go into k, with the lower one, which the step moves, at k[0].
         std::vector<Ref<DisplayObject>> lower, upper;
         clipped(s, lower, box(0, 0, 120, 90, 0))->setPosition(20, 20);
         clipped(s, upper, box(5.5, 5.5, 100, 80, 0))->setPosition(70, 60);
         k = {lower[0], upper[0]};
       },
       [](auto& k, int i) { k[0]->setPosition(20 + i * 2.2, 20 + i * 1.3); }},
      {"masks nested, with a glow inside",
       [](Stage& s, auto& k) {
         auto outer = clipped(s, k, box(0, 0, 130, 100, 0));
         outer->setPosition(30.5, 20.5);
         auto inner = make<Container>();
         auto dot = disc(20, 20, 12, 0x20a040);
         GlowFilter g;
         g.color = 0x0000ff;
         g.blurX = g.blurY = 6;
         dot->setFilters({g});
         inner->addChild(dot);
         // The dot spans 8 to 32 both ways, so this 30 by 30 mask cuts off part of the disc as
         // well as its glow, and the outer mask then clips what is left.
         auto m = box(0, 0, 30, 30, 0);
         inner->addChild(m);
         dot->setMask(m);
         static_cast<Container*>(k[1].get())->addChild(inner);
         // Becomes k[3], after the three entries from clipped(); the step moves it, and with it
         // the dot and its mask.
         k.push_back(inner);
       },
       [](auto& k, int i) { k[3]->setPosition(i * 3.1, 10 + i * 1.4); }},
  };
  for (const MaskedCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::Driver d(kW, kH);
    std::vector<Ref<DisplayObject>> keep;
    c.build(d.stage(), keep);
    changedRedraw(d);
    for (int i = 0; i < 12; ++i) {
      c.step(keep, i);
      auto partial = changedRedraw(d);
      // The limit is 32400 of the 43200 pixels. Being an EXPECT, it lets the pixel comparison
      // below run even when the area is too large.
      EXPECT_LT(d.backend().lastDamage().area(), (long long)kW * kH * 3 / 4)
          << "step " << i << ": a masked change is drawn whole";
      auto full = fullRedraw(d.stage());
      std::size_t differ = 0, first = 0;
      for (std::size_t p = 0; p < full.size(); ++p)
        if (partial[p] != full[p] && differ++ == 0) first = p;
      ASSERT_EQ(differ, 0u) << "step " << i << "; first at (" << first % kW << ", " << first / kW
                            << "): " << std::hex << partial[first] << " drawn, " << full[first]
                            << " in full";
    }
  }
}
