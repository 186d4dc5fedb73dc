#include "platform/display/Renderer.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/display/PixelEffects.h"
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

// One render call. Surfaces are device pixels; (ox, oy) is where the current surface's
// origin lies in the target's device space (offscreen images sit somewhere inside it).
class Walk {
 public:
  Walk(DisplayObject& root, const Matrix& base, bool local)
      : root_(root), base_(base), local_(local), filterScale_(axisScale(base)) {
    if (!(filterScale_ > 0) || !std::isfinite(filterScale_)) filterScale_ = 1;
  }

  // o as a child: its own visibility, matrix and effects apply. parent maps the parent's
  // local space to the surface.
  void drawChild(DisplayObject& o, cairo_t* cr, const Matrix& parent, double ox, double oy) {
    double alpha = o.alpha();
    if (!o.visible() || !(alpha > 0) || o.maskedObject()) return;
    Matrix m = parent * o.matrix();
    if (!usable(m)) return;  // squashed flat: nothing to see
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
    // its glows, within the clip, within its mask.
    Rect area = widened(m.apply(*bounds), 1 + reachX, 1 + reachY);
    double cx0, cy0, cx1, cy1;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr);
    area = intersect(area, widened(Rect{cx0, cy0, cx1 - cx0, cy1 - cy0}, reachX, reachY));
    Matrix maskMatrix;
    if (mask) {
      maskMatrix = translation(-ox, -oy) * stageToDevice() * mask->concatenatedMatrix();
      auto mb = mask->subtreeBounds();
      if (!mb || !usable(maskMatrix)) return;
      area = intersect(area, widened(maskMatrix.apply(*mb), 1, 1));
    }
    if (area.isEmpty()) return;
    int x0 = int(std::floor(area.x)), y0 = int(std::floor(area.y));
    int w = int(std::ceil(area.right())) - x0, h = int(std::ceil(area.bottom())) - y0;
    if (w <= 0 || h <= 0) return;

    cairo_surface_t* group = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(group) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(group);
      return;
    }
    cairo_t* gc = cairo_create(group);
    drawPlain(o, gc, translation(-x0, -y0) * m, ox + x0, oy + y0);
    cairo_surface_flush(group);

    if (!o.colorTransform().isIdentity())
      PixelEffects::applyColorTransform(group, o.colorTransform());
    for (const GlowFilter& f : o.filters()) PixelEffects::applyGlow(group, f, filterScale_);

    if (mask) {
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
  Walk walk(root, base, false);
  walk.drawChild(root, cr, base, 0, 0);
}

void Renderer::renderLocal(DisplayObject& root, cairo_t* cr, const Matrix& toDevice) {
  if (!cr || !usable(toDevice)) return;
  Walk walk(root, toDevice, true);
  walk.drawPlain(root, cr, toDevice, 0, 0);
}

}  // namespace platform
