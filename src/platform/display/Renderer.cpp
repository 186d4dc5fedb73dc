#include "platform/display/Renderer.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/display/Graphics.h"
#include "platform/display/PixelEffects.h"
#include "platform/display/RenderState.h"
#include "platform/display/Shape.h"
#include "platform/core/Ref.h"

namespace platform {
namespace {

bool usable(const Matrix& m) {
  double det = m.a * m.d - m.b * m.c;
  return std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

double axisScale(const Matrix& m) {
  return std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
}

void setMatrix(cairo_t* cr, const Matrix& m) {
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_set_matrix(cr, &cm);
}

Matrix translation(double x, double y) {
  return {1, 0, 0, 1, x, y};
}

Rect intersect(const Rect& a, const Rect& b) {
  double l = std::max(a.x, b.x), t = std::max(a.y, b.y);
  double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
  return (r > l && bt > t) ? Rect{l, t, r - l, bt - t} : Rect{};
}

Rect widened(const Rect& r, double dx, double dy) {
  return {r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy};
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Antialiased edges and rounding may reach this far beyond an object's bounds.
constexpr double kEdgeReach = 2;

// Whether o or anything inside it glows.
bool glowsInside(const DisplayObject& o) {
  if (!o.filters().empty()) return true;
  if (auto* c = dynamic_cast<const Container*>(&o))
    for (const auto& kid : c->children())
      if (glowsInside(*kid)) return true;
  return false;
}

double filterReach(const DisplayObject& o, double scale);

// How far beyond its bounds o's subtree may draw: its own glows and the farthest-reaching
// glow inside it (bounds do not count glows).
double deepReach(const DisplayObject& o, double scale) {
  double inside = 0;
  if (auto* c = dynamic_cast<const Container*>(&o))
    for (const auto& kid : c->children()) inside = std::max(inside, deepReach(*kid, scale));
  return filterReach(o, scale) + inside;
}

// How far an object's own glows reach beyond what it draws, in device pixels.
double filterReach(const DisplayObject& o, double scale) {
  double reach = 0;
  for (const GlowFilter& f : o.filters())
    reach += std::max(PixelEffects::glowReach(f.blurX, scale), PixelEffects::glowReach(f.blurY, scale));
  return reach;
}

// Where mask covers this surface when that is one opaque rectangle on whole device pixels:
// a solid fill of one rectangle (a shape, or a container whose children draw nothing),
// placed by toSurface without rotation or shear. Such a mask is a clip; any other is drawn
// as an image. Container subclasses draw their graphics and children only.
std::optional<Rect> rectangleOf(const DisplayObject& mask, const Matrix& toSurface) {
  bool straight = (toSurface.b == 0 && toSurface.c == 0) || (toSurface.a == 0 && toSurface.d == 0);
  if (!straight) return std::nullopt;
  const Graphics* g = nullptr;
  if (typeid(mask) == typeid(Shape)) {
    g = &static_cast<const Shape&>(mask).graphics();
  } else if (auto* c = dynamic_cast<const Container*>(&mask)) {
    for (const auto& kid : c->children())
      if (kid->visible() && kid->alpha() > 0 && !kid->maskedObject()) return std::nullopt;
    g = &c->graphics();
  }
  if (!g) return std::nullopt;
  auto r = g->solidRect();
  if (!r) return std::nullopt;
  Rect d = toSurface.apply(*r);
  // On whole pixels only: a clip with soft edges would cut each drawing inside it on its
  // own, and where they overlap its edge would not look like the whole subtree cut once.
  auto whole = [](double v) { return std::isfinite(v) && std::fabs(v - std::round(v)) < 1e-6; };
  if (d.isEmpty() || !whole(d.x) || !whole(d.y) || !whole(d.right()) || !whole(d.bottom()))
    return std::nullopt;
  return Rect{std::round(d.x), std::round(d.y), std::round(d.right()) - std::round(d.x),
              std::round(d.bottom()) - std::round(d.y)};
}

void clipTo(cairo_t* cr, const Rect& r) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_restore(cr);
  cairo_clip(cr);
}

// One render call. Surfaces are device pixels; (ox, oy) is where the current surface's
// origin lies in the target's device space (offscreen images sit somewhere inside it).
class Walk {
 public:
  Walk(DisplayObject& root, const Matrix& base, bool local, cairo_t* target)
      : root_(root), base_(base), local_(local), filterScale_(axisScale(base)), target_(target) {
    if (!(filterScale_ > 0) || !std::isfinite(filterScale_)) filterScale_ = 1;
    double x0, y0, x1, y1;
    cairo_save(target);
    cairo_identity_matrix(target);
    cairo_clip_extents(target, &x0, &y0, &x1, &y1);
    cairo_restore(target);
    clip_ = Rect{x0, y0, x1 - x0, y1 - y0};
    cairo_surface_t* s = cairo_get_target(target);
    if (cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE)
      surface_ = Rect{0, 0, double(cairo_image_surface_get_width(s)),
                      double(cairo_image_surface_get_height(s))};
    else
      surface_ = clip_;
  }

  // o as a child: its own visibility, matrix and effects apply. parent maps the parent's
  // local space to the surface.
  void drawChild(DisplayObject& o, cairo_t* cr, const Matrix& parent, double ox, double oy) {
    if (o.maskedObject()) return;  // drawn where it masks, by its owner
    double alpha = o.alpha();
    Matrix m = parent * o.matrix();
    std::optional<Rect> bounds;
    if (o.visible() && alpha > 0 && usable(m)) bounds = o.subtreeBounds();
    if (!bounds) {
      // Nothing of it shows (hidden, faded out, squashed flat or empty).
      if (!local_) o.setPaintedAreaInternal(Rect{});
      return;
    }
    // The pixels it may touch on this surface: its bounds, its glows and those of the
    // groups it is drawn into.
    double reach = kEdgeReach + deepReach(o, filterScale_) + outerReach_;
    Rect area = widened(m.apply(*bounds), reach, reach);
    if (!local_) o.setPaintedAreaInternal(Rect{area.x + ox, area.y + oy, area.width, area.height});
    // Nothing of it lies in what is being drawn.
    if (cr == target_ && !overlaps(area, clip_)) return;
    bool styled = !o.colorTransform().isIdentity() || !o.filters().empty() || o.mask();
    if (alpha < 1 && !styled && drawFadedLeaf(o, cr, m, alpha)) return;
    if (alpha < 1 || styled)
      drawWithEffects(o, cr, m, std::min(alpha, 1.0), ox, oy);
    else
      drawPlain(o, cr, m, ox, oy);
  }

  // o's content and children, m mapping o's local space to the surface.
  void drawPlain(DisplayObject& o, cairo_t* cr, const Matrix& m, double ox, double oy) {
    cairo_save(cr);
    setMatrix(cr, m);
    RenderContext ctx{cr, axisScale(m)};
    o.drawContent(ctx);
    cairo_restore(cr);
    if (auto* c = dynamic_cast<Container*>(&o)) {
      const auto& kids = c->children();
      for (std::size_t i = 0; i < kids.size(); ++i) {
        Ref<DisplayObject> kid = kids[i];
        drawChild(*kid, cr, m, ox, oy);
      }
    }
  }

 private:
  DisplayObject& root_;
  Matrix base_;
  bool local_;
  double filterScale_;
  cairo_t* target_;
  Rect clip_;     // of the target: what is being drawn
  Rect surface_;  // the target's whole surface
  double outerReach_ = 0;
  bool haveStageMatrix_ = false;
  Matrix stageToDevice_;
  std::vector<const DisplayObject*> masksInUse_;

  // Masks are placed by their own concatenated matrix, from the outermost ancestor.
  const Matrix& stageToDevice() {
    if (!haveStageMatrix_) {
      haveStageMatrix_ = true;
      if (local_)
        stageToDevice_ = base_ * root_.concatenatedMatrix().inverted();
      else if (root_.parent())
        stageToDevice_ = base_ * root_.parent()->concatenatedMatrix().inverted();
      else
        stageToDevice_ = base_;
    }
    return stageToDevice_;
  }

  // Shapes and bitmaps that are only faded can usually apply their alpha themselves,
  // which saves an intermediate image. Not subclasses: they may draw more than that.
  bool drawFadedLeaf(DisplayObject& o, cairo_t* cr, const Matrix& m, double alpha) {
    const std::type_info& type = typeid(o);
    auto* shape = type == typeid(Shape) ? static_cast<Shape*>(&o) : nullptr;
    auto* bitmap = type == typeid(Bitmap) ? static_cast<Bitmap*>(&o) : nullptr;
    if (!shape && !bitmap) return false;
    cairo_save(cr);
    setMatrix(cr, m);
    bool done = true;
    if (shape) {
      done = shape->graphics().drawWithAlpha(cr, alpha);
    } else {
      RenderContext ctx{cr, axisScale(m)};
      bitmap->drawWithAlpha(ctx, alpha);
    }
    cairo_restore(cr);
    return done;
  }

  void drawWithEffects(DisplayObject& o, cairo_t* cr, const Matrix& m, double alpha, double ox,
                       double oy) {
    DisplayObject* mask = o.mask();
    // A mask inside what it masks would draw itself forever.
    if (mask && std::find(masksInUse_.begin(), masksInUse_.end(), mask) != masksInUse_.end())
      return;
    auto bounds = o.subtreeBounds();
    if (!bounds) return;

    int reachX = 0, reachY = 0;
    for (const GlowFilter& f : o.filters()) {
      reachX += PixelEffects::glowReach(f.blurX, filterScale_);
      reachY += PixelEffects::glowReach(f.blurY, filterScale_);
    }
    // The device pixels it may touch: its bounds (one pixel more for antialiasing), with
    // its glows and those of what it holds (bounds leave glows out), within the clip,
    // within its mask.
    double inside = deepReach(o, filterScale_) - filterReach(o, filterScale_);
    Rect area = widened(m.apply(*bounds), 1 + reachX + inside, 1 + reachY + inside);
    double cx0, cy0, cx1, cy1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    Rect clip{cx0, cy0, cx1 - cx0, cy1 - cy0};
    // A blur sums along rows and columns from the image's edge, so the same glow over a
    // smaller image rounds differently: a group with a glow inside is made as it would be
    // for the whole surface, whatever part of it is being drawn again.
    if (cr == target_ && glowsInside(o)) clip = surface_;
    area = intersect(area, widened(clip, reachX, reachY));
    Matrix maskMatrix;
    std::optional<Rect> maskRect;  // the mask, when it is a plain rectangle on this surface
    if (mask) {
      maskMatrix = translation(-ox, -oy) * stageToDevice() * mask->concatenatedMatrix();
      auto mb = mask->subtreeBounds();
      if (!mb || !usable(maskMatrix)) return;
      Rect maskArea = widened(maskMatrix.apply(*mb), 1, 1);
      if (!local_) {
        // A change of the mask shows wherever it masks.
        Rect r = widened(maskArea, kEdgeReach + outerReach_, kEdgeReach + outerReach_);
        mask->setPaintedAreaInternal(Rect{r.x + ox, r.y + oy, r.width, r.height});
      }
      area = intersect(area, maskArea);
      maskRect = rectangleOf(*mask, maskMatrix);
    }
    if (area.isEmpty()) return;
    bool grouped = alpha < 1 || !o.colorTransform().isIdentity() || !o.filters().empty() ||
                   (mask && !maskRect);
    if (!grouped) {
      // Only a rectangular mask: drawn straight through it as a clip, with no images.
      cairo_save(cr);
      clipTo(cr, *maskRect);
      drawPlain(o, cr, m, ox, oy);
      cairo_restore(cr);
      return;
    }
    int x0 = int(std::floor(area.x)), y0 = int(std::floor(area.y));
    int w = int(std::ceil(area.right())) - x0, h = int(std::ceil(area.bottom())) - y0;
    if (w <= 0 || h <= 0) return;

    cairo_surface_t* group = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(group) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(group);
      return;
    }
    cairo_t* gc = cairo_create(group);
    // A change inside shows as far as this object's glows carry it.
    double outer = outerReach_;
    outerReach_ += filterReach(o, filterScale_);
    drawPlain(o, gc, translation(-x0, -y0) * m, ox + x0, oy + y0);
    outerReach_ = outer;
    cairo_surface_flush(group);

    if (!o.colorTransform().isIdentity())
      PixelEffects::applyColorTransform(group, o.colorTransform());
    for (const GlowFilter& f : o.filters()) PixelEffects::applyGlow(group, f, filterScale_);

    if (mask && !maskRect) {
      cairo_surface_t* ms = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
      bool masked = cairo_surface_status(ms) == CAIRO_STATUS_SUCCESS;
      if (masked) {
        cairo_t* mc = cairo_create(ms);
        masksInUse_.push_back(mask);
        drawPlain(*mask, mc, translation(-x0, -y0) * maskMatrix, ox + x0, oy + y0);
        masksInUse_.pop_back();
        cairo_destroy(mc);
        cairo_set_operator(gc, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(gc, ms, 0, 0);
        cairo_paint(gc);
      }
      cairo_surface_destroy(ms);
      if (!masked) {
        // Without its mask nothing of it may show.
        cairo_destroy(gc);
        cairo_surface_destroy(group);
        return;
      }
    }
    cairo_destroy(gc);

    cairo_save(cr);
    if (maskRect) clipTo(cr, *maskRect);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, group, x0, y0);
    if (alpha < 1)
      cairo_paint_with_alpha(cr, alpha);
    else
      cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(group);
  }
};

}  // namespace

void Renderer::render(DisplayObject& root, cairo_t* cr, const Matrix& base) {
  if (!cr) return;
  Walk walk(root, base, false, cr);
  walk.drawChild(root, cr, base, 0, 0);
}

void Renderer::renderLocal(DisplayObject& root, cairo_t* cr, const Matrix& toDevice) {
  if (!cr || !usable(toDevice)) return;
  Walk walk(root, toDevice, true, cr);
  walk.drawPlain(root, cr, toDevice, 0, 0);
}

std::optional<Rect> Renderer::currentArea(const DisplayObject& o) {
  // A mask shows where its owner is; anything else where it is itself.
  const DisplayObject* placed = o.maskedObject() ? o.maskedObject() : &o;
  if (!placed->stage()) return std::nullopt;
  auto bounds = o.subtreeBounds();
  if (!bounds) return std::nullopt;
  Matrix m = o.concatenatedMatrix();
  if (!usable(m)) return std::nullopt;
  double reach = kEdgeReach + 1 + deepReach(o, 1);
  for (const DisplayObject* p = o.parent(); p; p = p->parent()) reach += filterReach(*p, 1);
  if (o.maskedObject())
    for (const DisplayObject* p = o.maskedObject(); p; p = p->parent()) reach += filterReach(*p, 1);
  return widened(m.apply(*bounds), reach, reach);
}

void Renderer::collectDamage(DisplayObject& stage, DamageRegion& region) {
  RenderState* s = RenderState::current();
  if (!s || s->all) {
    region.addAll();
    return;
  }
  for (const Rect& r : s->oldAreas) region.add(r);
  // A glow is blurred over its whole group, and the blur's sums run from the group's edge:
  // whatever changes inside a glowing object may move its glow's rounding anywhere, so the
  // whole glowing object is drawn again.
  std::unordered_set<const DisplayObject*> glowing;
  for (auto& w : s->changed)
    if (DisplayObject* o = w.get()) {
      if (&stage == o->root() || (o->maskedObject() && &stage == o->maskedObject()->root()))
        if (auto a = currentArea(*o)) region.add(*a);
      // A changed mask changes all that it masks.
      if (DisplayObject* owner = o->maskedObject()) {
        region.add(owner->paintedArea());
        if (auto a = currentArea(*owner)) region.add(*a);
      }
      for (DisplayObject* p = o->parent(); p; p = p->parent())
        if (!p->filters().empty() && glowing.insert(p).second) {
          region.add(p->paintedArea());
          if (auto a = currentArea(*p)) region.add(*a);
        }
    }
  if (s->masks.empty()) return;
  std::erase_if(s->masks, [](const WeakRef<DisplayObject>& w) { return w.expired(); });
  // A mask whose parents changed masks elsewhere now: where it did and where it does.
  std::unordered_set<const DisplayObject*> changed;
  for (auto& w : s->changed)
    if (DisplayObject* o = w.get()) changed.insert(o);
  for (auto& w : s->masks) {
    DisplayObject* mask = w.get();
    if (!mask || !mask->maskedObject()) continue;
    for (const DisplayObject* p = mask->parent(); p; p = p->parent()) {
      if (!changed.count(p)) continue;
      region.add(mask->paintedArea());
      if (auto a = currentArea(*mask)) region.add(*a);
      break;
    }
  }
}

void Renderer::renderDamaged(DisplayObject& stage, cairo_t* cr, const DamageRegion& region,
                             std::uint32_t backgroundRgb) {
  if (!cr || region.empty()) return;
  // One pass per box: Cairo composites within a single whole-pixel rectangle exactly as it
  // does without a clip, which a clip of several rectangles does not promise.
  for (const DamageRegion::Box& b : region.boxes()) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, b.x0, b.y0, b.width(), b.height());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, ((backgroundRgb >> 16) & 0xff) / 255.0,
                         ((backgroundRgb >> 8) & 0xff) / 255.0, (backgroundRgb & 0xff) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    render(stage, cr);
    cairo_restore(cr);
  }
}

}  // namespace platform
