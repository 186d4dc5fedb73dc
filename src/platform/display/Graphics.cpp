#include "platform/display/Graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/display/DisplayObject.h"

namespace platform {
namespace {

// Half the side of the gradient square that gradient boxes map.
constexpr double kGradientHalf = 819.2;
// Cubic Bézier handle length for a quarter of a unit circle.
constexpr double kKappa = 0.5522847498307936;

struct PathEl {
  enum Op : std::uint8_t { Move, Line, Curve, Close } op;
  double p[6];
};

using Path = std::vector<PathEl>;

bool finite(std::initializer_list<double> vs) {
  for (double v : vs)
    if (!std::isfinite(v)) return false;
  return true;
}

// Extends [lo, hi] by the extremes of one coordinate of a cubic Bézier.
void cubicRange(double p0, double p1, double p2, double p3, double& lo, double& hi) {
  auto at = [&](double t) {
    double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  auto take = [&](double t) {
    if (t > 0 && t < 1) {
      double v = at(t);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  };
  lo = std::min({lo, p0, p3});
  hi = std::max({hi, p0, p3});
  // Roots of the derivative a t² + b t + c.
  double a = -p0 + 3 * p1 - 3 * p2 + p3;
  double b = 2 * (p0 - 2 * p1 + p2);
  double c = p1 - p0;
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) take(-c / b);
    return;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  double sq = std::sqrt(disc);
  take((-b + sq) / (2 * a));
  take((-b - sq) / (2 * a));
}

std::optional<Rect> pathBounds(const Path& path) {
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  double cx = 0, cy = 0, sx = 0, sy = 0;
  bool drawn = false;
  auto point = [&](double x, double y) {
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
  };
  for (const PathEl& e : path) {
    switch (e.op) {
      case PathEl::Move:
        cx = sx = e.p[0];
        cy = sy = e.p[1];
        break;
      case PathEl::Line:
        point(cx, cy);
        point(e.p[0], e.p[1]);
        cx = e.p[0];
        cy = e.p[1];
        drawn = true;
        break;
      case PathEl::Curve:
        cubicRange(cx, e.p[0], e.p[2], e.p[4], l, r);
        cubicRange(cy, e.p[1], e.p[3], e.p[5], t, b);
        cx = e.p[4];
        cy = e.p[5];
        drawn = true;
        break;
      case PathEl::Close:
        cx = sx;
        cy = sy;
        break;
    }
  }
  if (!drawn) return std::nullopt;
  return Rect{l, t, r - l, b - t};
}

void emitPath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const PathEl& e : path) {
    switch (e.op) {
      case PathEl::Move:
        cairo_move_to(cr, e.p[0], e.p[1]);
        break;
      case PathEl::Line:
        cairo_line_to(cr, e.p[0], e.p[1]);
        break;
      case PathEl::Curve:
        cairo_curve_to(cr, e.p[0], e.p[1], e.p[2], e.p[3], e.p[4], e.p[5]);
        break;
      case PathEl::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

double channel(std::uint32_t rgb, int shift) {
  return ((rgb >> shift) & 0xff) / 255.0;
}

cairo_pattern_t* solidPattern(std::uint32_t rgb, double alpha) {
  return cairo_pattern_create_rgba(channel(rgb, 16), channel(rgb, 8), channel(rgb, 0),
                                   std::clamp(alpha, 0.0, 1.0));
}

// Closed outlines of the drawing primitives, as cubic curves so that they stay smooth at
// any scale.
void appendEllipse(Path& out, double cx, double cy, double rx, double ry) {
  double kx = rx * kKappa, ky = ry * kKappa;
  out.push_back({PathEl::Move, {cx + rx, cy}});
  out.push_back({PathEl::Curve, {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry}});
  out.push_back({PathEl::Curve, {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy}});
  out.push_back({PathEl::Curve, {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry}});
  out.push_back({PathEl::Curve, {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy}});
  out.push_back({PathEl::Close, {}});
}

void appendRect(Path& out, double x, double y, double w, double h) {
  out.push_back({PathEl::Move, {x, y}});
  out.push_back({PathEl::Line, {x + w, y}});
  out.push_back({PathEl::Line, {x + w, y + h}});
  out.push_back({PathEl::Line, {x, y + h}});
  out.push_back({PathEl::Close, {}});
}

void appendRoundRect(Path& out, double x, double y, double w, double h, double rx, double ry) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  rx = std::clamp(rx, 0.0, w / 2);
  ry = std::clamp(ry, 0.0, h / 2);
  if (rx <= 0 || ry <= 0) {
    appendRect(out, x, y, w, h);
    return;
  }
  double kx = rx * kKappa, ky = ry * kKappa;
  double r = x + w, b = y + h;
  out.push_back({PathEl::Move, {x + rx, y}});
  out.push_back({PathEl::Line, {r - rx, y}});
  out.push_back({PathEl::Curve, {r - rx + kx, y, r, y + ry - ky, r, y + ry}});
  out.push_back({PathEl::Line, {r, b - ry}});
  out.push_back({PathEl::Curve, {r, b - ry + ky, r - rx + kx, b, r - rx, b}});
  out.push_back({PathEl::Line, {x + rx, b}});
  out.push_back({PathEl::Curve, {x + rx - kx, b, x, b - ry + ky, x, b - ry}});
  out.push_back({PathEl::Line, {x, y + ry}});
  out.push_back({PathEl::Curve, {x, y + ry - ky, x + rx - kx, y, x + rx, y}});
  out.push_back({PathEl::Close, {}});
}

// One small surface for geometric queries (cairo_in_fill / cairo_in_stroke do not
// rasterise, so its size does not matter).
struct Scratch {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  ~Scratch() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

cairo_t* scratch() {
  thread_local Scratch s;
  return s.cr;
}

// Owns one reference to a pattern.
class Pattern {
 public:
  Pattern() = default;
  explicit Pattern(cairo_pattern_t* p) : p_(p) {}
  Pattern(Pattern&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Pattern& operator=(Pattern&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Pattern() { cairo_pattern_destroy(p_); }
  cairo_pattern_t* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  cairo_pattern_t* p_ = nullptr;
};

// A drawing pass: one fill or one stroke with a single style.
struct Pass {
  bool fill = true;
  Path path;
  Pattern source;
  double width = 0;  // stroke thickness; 0 is a one-device-pixel hairline
  Rect box;          // geometric extent, strokes not widened
};

void replay(cairo_t* cr, const std::vector<Pass>& passes) {
  cairo_save(cr);
  for (const Pass& p : passes) {
    emitPath(cr, p.path);
    cairo_set_source(cr, p.source.get());
    if (p.fill) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    } else {
      double w = p.width;
      if (w <= 0) {
        // A hairline stays one device pixel wide at any scale.
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr, &dx, &dy);
        w = std::hypot(dx, dy);
      }
      cairo_set_line_width(cr, w);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

// The drawing as pixels for one device transform. Cairo rasterises curves, strokes and
// gradients slowly (tens of microseconds for a small outlined circle) but copies an image
// fast, so a drawing that stays where it is is rasterised once and then copied. The key is
// the linear part of the transform and the fraction of its translation: moving by whole
// pixels keeps the image. A drawing is always copied from its image, a new one made when
// the key changes, so it shows the same pixels whether or not it moved before: drawing
// only what changed then gives exactly what drawing everything gives.
class RasterCache {
 public:
  static constexpr int kMaxPixels = 512 * 512;
  // A drawing that moves by fractions of a pixel comes back to the same few fractions
  // (an animation stepping by quarter pixels, a shape trembling to and fro), so a few
  // images are kept; only one of a large drawing.
  static constexpr std::size_t kMaxImages = 4;
  static constexpr int kSmallPixels = 128 * 128;

  RasterCache() = default;
  RasterCache(const RasterCache&) = delete;
  RasterCache& operator=(const RasterCache&) = delete;
  ~RasterCache() {
    for (Image& i : images_) i.drop();
  }

  // Draws through the cache; false when the drawing should be replayed directly.
  bool draw(cairo_t* cr, const std::vector<Pass>& passes, const Rect& bounds, double alpha = 1) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    if (sx != 1 || sy != 1 || ox != std::floor(ox) || oy != std::floor(oy)) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (!std::isfinite(m.x0) || !std::isfinite(m.y0) || m.xx * m.yy - m.xy * m.yx == 0)
      return false;
    double ix = std::floor(m.x0), iy = std::floor(m.y0);
    Key k{m.xx, m.yx, m.xy, m.yy, m.x0 - ix, m.y0 - iy};
    Image* img = find(k);
    if (!img) {
      Image fresh;
      if (!fresh.build(passes, bounds, k)) return false;
      keep(std::move(fresh));
      img = &images_.front();
    }
    double x = ix + img->x0, y = iy + img->y0;
    cairo_matrix_t pm;
    cairo_matrix_init_translate(&pm, -x, -y);
    cairo_pattern_set_matrix(img->pattern, &pm);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source(cr, img->pattern);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, img->width, img->height);
    if (alpha < 1) {
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, alpha);
    } else {
      cairo_fill(cr);
    }
    cairo_restore(cr);
    return true;
  }

 private:
  struct Key {
    double a, b, c, d, fx, fy;
    bool operator==(const Key&) const = default;
  };
  struct Image {
    cairo_surface_t* surface = nullptr;
    cairo_pattern_t* pattern = nullptr;
    Key key{};
    int x0 = 0, y0 = 0, width = 0, height = 0;  // origin relative to the whole translation

    void drop() {
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(surface);
      pattern = nullptr;
      surface = nullptr;
    }

    bool build(const std::vector<Pass>& passes, const Rect& bounds, const Key& k) {
      Rect dev = Matrix{k.a, k.b, k.c, k.d, k.fx, k.fy}.apply(bounds);
      // Two pixels of slack for antialiasing and hairlines, which the bounds leave out.
      double l = std::floor(dev.x) - 2, t = std::floor(dev.y) - 2;
      double r = std::ceil(dev.right()) + 2, b = std::ceil(dev.bottom()) + 2;
      if (!((r - l) * (b - t) <= kMaxPixels)) return false;
      x0 = int(l);
      y0 = int(t);
      width = int(r - l);
      height = int(b - t);
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        drop();
        return false;
      }
      cairo_t* cc = cairo_create(surface);
      cairo_matrix_t cm{k.a, k.b, k.c, k.d, k.fx - x0, k.fy - y0};
      cairo_set_matrix(cc, &cm);
      replay(cc, passes);
      cairo_destroy(cc);
      pattern = cairo_pattern_create_for_surface(surface);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      key = k;
      return true;
    }
  };
  std::vector<Image> images_;  // most recently used first

  Image* find(const Key& k) {
    for (std::size_t i = 0; i < images_.size(); ++i)
      if (images_[i].key == k) {
        if (i) std::rotate(images_.begin(), images_.begin() + long(i), images_.begin() + long(i) + 1);
        return &images_.front();
      }
    return nullptr;
  }

  void keep(Image img) {
    std::size_t most = img.width * img.height <= kSmallPixels ? kMaxImages : 1;
    while (images_.size() >= most) {
      images_.back().drop();
      images_.pop_back();
    }
    images_.insert(images_.begin(), img);
  }
};

// Whether rasterising is slow enough to be worth caching: anything but solid fills of
// axis-aligned straight edges.
bool worthCaching(const std::vector<Pass>& passes) {
  for (const Pass& p : passes) {
    if (!p.fill || cairo_pattern_get_type(p.source.get()) != CAIRO_PATTERN_TYPE_SOLID) return true;
    double cx = 0, cy = 0;
    for (const PathEl& e : p.path) {
      if (e.op == PathEl::Curve) return true;
      if (e.op == PathEl::Line && e.p[0] != cx && e.p[1] != cy) return true;
      if (e.op == PathEl::Move || e.op == PathEl::Line) {
        cx = e.p[0];
        cy = e.p[1];
      }
    }
  }
  return false;
}

}  // namespace

struct Graphics::Impl {
  std::vector<Pass> passes;
  std::optional<Rect> bounds;
  bool cacheable = false;
  mutable RasterCache raster;
};

namespace {

// Resolves the recorded commands into passes with the usual vector-drawing rules: a fill
// collects every segment and shape until endFill (or the next fill, or the end), and is
// closed back to each subpath's start; the line style in effect when a segment is drawn
// strokes it; a fill is painted first, then the strokes drawn while it was open.
class Builder {
 public:
  explicit Builder(std::vector<Pass>& out) : out_(out) {}

  void lineStyle(double thickness, std::uint32_t color, double alpha) {
    endStroke();
    lineOn_ = std::isfinite(thickness) && thickness >= 0;
    lineWidth_ = lineOn_ ? thickness : 0;
    lineColor_ = color;
    lineAlpha_ = alpha;
  }

  void beginFill(cairo_pattern_t* source) {
    endFill();
    endStroke();
    fillSource_ = Pattern(source);
    fillOpen_ = false;
  }

  void endFill() {
    if (!fillSource_) return;
    endStroke();
    if (pathBounds(fillPath_)) {
      Pass p;
      p.fill = true;
      p.path = std::move(fillPath_);
      p.source = std::move(fillSource_);
      p.box = *pathBounds(p.path);
      out_.push_back(std::move(p));
    }
    fillSource_ = Pattern();
    fillPath_.clear();
    for (Pass& p : heldStrokes_) out_.push_back(std::move(p));
    heldStrokes_.clear();
  }

  void moveTo(double x, double y) {
    penX_ = x;
    penY_ = y;
    fillOpen_ = false;
    strokeOpen_ = false;
  }

  void segment(const PathEl& e, double endX, double endY) {
    if (fillSource_) {
      if (!fillOpen_) fillPath_.push_back({PathEl::Move, {penX_, penY_}});
      fillOpen_ = true;
      fillPath_.push_back(e);
    }
    if (lineOn_) {
      if (!strokeOpen_) strokePath_.push_back({PathEl::Move, {penX_, penY_}});
      strokeOpen_ = true;
      strokePath_.push_back(e);
    }
    penX_ = endX;
    penY_ = endY;
  }

  // A closed shape: its own subpath in the fill and the stroke.
  void shape(const Path& outline) {
    if (outline.empty()) return;
    if (fillSource_) fillPath_.insert(fillPath_.end(), outline.begin(), outline.end());
    if (lineOn_) strokePath_.insert(strokePath_.end(), outline.begin(), outline.end());
    moveTo(outline.front().p[0], outline.front().p[1]);
  }

  void finish() {
    endFill();
    endStroke();
  }

  double penX() const { return penX_; }
  double penY() const { return penY_; }

 private:
  std::vector<Pass>& out_;
  Pattern fillSource_;
  Path fillPath_;
  bool fillOpen_ = false;
  bool lineOn_ = false;
  double lineWidth_ = 0;
  std::uint32_t lineColor_ = 0;
  double lineAlpha_ = 1;
  Path strokePath_;
  bool strokeOpen_ = false;
  std::vector<Pass> heldStrokes_;
  double penX_ = 0, penY_ = 0;

  void endStroke() {
    strokeOpen_ = false;
    auto box = pathBounds(strokePath_);
    if (!box) {
      strokePath_.clear();
      return;
    }
    Pass p;
    p.fill = false;
    p.path = std::move(strokePath_);
    strokePath_.clear();
    p.source = Pattern(solidPattern(lineColor_, lineAlpha_));
    p.width = lineWidth_;
    p.box = *box;
    // Strokes drawn inside an open fill go on top of that fill.
    (fillSource_ ? heldStrokes_ : out_).push_back(std::move(p));
  }
};

cairo_pattern_t* gradientPattern(GradientType type, const std::vector<std::uint32_t>& colors,
                                 const std::vector<double>& alphas,
                                 const std::vector<double>& ratios, const Matrix& box) {
  std::size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
  double det = box.a * box.d - box.b * box.c;
  if (!std::isfinite(det) || std::abs(det) < 1e-12 || !std::isfinite(box.tx) ||
      !std::isfinite(box.ty)) {
    // A collapsed box has no inside: the last colour covers everything.
    if (n == 0) return cairo_pattern_create_rgba(0, 0, 0, 0);
    return solidPattern(colors[n - 1], alphas[n - 1]);
  }
  cairo_pattern_t* p = type == GradientType::Linear
                           ? cairo_pattern_create_linear(-kGradientHalf, 0, kGradientHalf, 0)
                           : cairo_pattern_create_radial(0, 0, 0, 0, 0, kGradientHalf);
  for (std::size_t i = 0; i < n; ++i) {
    double ratio = std::isfinite(ratios[i]) ? std::clamp(ratios[i], 0.0, 255.0) : 0;
    double a = std::isfinite(alphas[i]) ? std::clamp(alphas[i], 0.0, 1.0) : 1;
    cairo_pattern_add_color_stop_rgba(p, ratio / 255.0, channel(colors[i], 16),
                                      channel(colors[i], 8), channel(colors[i], 0), a);
  }
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  // Cairo's pattern matrix maps user space into the pattern's space.
  Matrix inv = box.inverted();
  cairo_matrix_t m{inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty};
  cairo_pattern_set_matrix(p, &m);
  return p;
}

}  // namespace

Graphics::Graphics(DisplayObject* owner) : owner_(owner) {}
Graphics::~Graphics() = default;

void Graphics::push(Command c) {
  commands_.push_back(std::move(c));
  compiled_.reset();
  if (owner_) owner_->invalidate();
}

void Graphics::clear() {
  if (commands_.empty()) return;
  commands_.clear();
  compiled_.reset();
  if (owner_) owner_->invalidate();
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha) {
  Command c;
  c.kind = Command::LineStyle;
  c.v[0] = thickness;
  c.v[1] = alpha;
  c.color = color;
  push(std::move(c));
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
  Command c;
  c.kind = Command::Fill;
  c.v[0] = alpha;
  c.color = color;
  push(std::move(c));
}

void Graphics::beginGradientFill(GradientType type, std::vector<std::uint32_t> colors,
                                 std::vector<double> alphas, std::vector<double> ratios,
                                 const Matrix& box) {
  Command c;
  c.kind = Command::GradientFill;
  c.gradientType = type;
  c.colors = std::move(colors);
  c.alphas = std::move(alphas);
  c.ratios = std::move(ratios);
  c.box = box;
  push(std::move(c));
}

Matrix Graphics::createGradientBox(double width, double height, double rotationRad, double tx,
                                   double ty) {
  double cs = std::cos(rotationRad), sn = std::sin(rotationRad);
  double sx = width / (2 * kGradientHalf), sy = height / (2 * kGradientHalf);
  return {cs * sx, sn * sx, -sn * sy, cs * sy, tx + width / 2, ty + height / 2};
}

void Graphics::endFill() {
  Command c;
  c.kind = Command::EndFill;
  push(std::move(c));
}

// Geometry with a coordinate that is not a number is dropped: it would poison the bounds
// and the hit tests of everything else in the drawing.
void Graphics::moveTo(double x, double y) {
  pushGeometry(Command::MoveTo, {x, y});
}

void Graphics::lineTo(double x, double y) {
  pushGeometry(Command::LineTo, {x, y});
}

void Graphics::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
  pushGeometry(Command::CurveTo, {controlX, controlY, anchorX, anchorY});
}

void Graphics::drawRect(double x, double y, double w, double h) {
  pushGeometry(Command::Rect, {x, y, w, h});
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ellipseWidth,
                             double ellipseHeight) {
  if (std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
  pushGeometry(Command::RoundRect, {x, y, w, h, ellipseWidth, ellipseHeight});
}

void Graphics::drawCircle(double x, double y, double radius) {
  pushGeometry(Command::Circle, {x, y, radius});
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
  pushGeometry(Command::Ellipse, {x, y, w, h});
}

void Graphics::pushGeometry(int kind, std::initializer_list<double> values) {
  // Coordinates that are not finite would poison the bounds; such a command is dropped.
  if (!finite(values)) return;
  Command c;
  c.kind = static_cast<Command::Kind>(kind);
  int i = 0;
  for (double v : values) c.v[i++] = v;
  push(std::move(c));
}

const Graphics::Impl& Graphics::compiled() const {
  if (compiled_) return *compiled_;
  compiled_ = std::make_unique<Impl>();
  Builder b(compiled_->passes);
  Path outline;
  for (const Command& c : commands_) {
    const double* v = c.v;
    switch (c.kind) {
      case Command::LineStyle:
        b.lineStyle(v[0], c.color, v[1]);
        break;
      case Command::Fill:
        b.beginFill(solidPattern(c.color, v[0]));
        break;
      case Command::GradientFill:
        b.beginFill(gradientPattern(c.gradientType, c.colors, c.alphas, c.ratios, c.box));
        break;
      case Command::EndFill:
        b.endFill();
        break;
      case Command::MoveTo:
        b.moveTo(v[0], v[1]);
        break;
      case Command::LineTo:
        b.segment({PathEl::Line, {v[0], v[1]}}, v[0], v[1]);
        break;
      case Command::CurveTo: {
        // The quadratic as the equivalent cubic.
        double x0 = b.penX(), y0 = b.penY();
        double c1x = x0 + 2.0 / 3 * (v[0] - x0), c1y = y0 + 2.0 / 3 * (v[1] - y0);
        double c2x = v[2] + 2.0 / 3 * (v[0] - v[2]), c2y = v[3] + 2.0 / 3 * (v[1] - v[3]);
        b.segment({PathEl::Curve, {c1x, c1y, c2x, c2y, v[2], v[3]}}, v[2], v[3]);
        break;
      }
      case Command::Rect:
      case Command::RoundRect:
      case Command::Circle:
      case Command::Ellipse:
        outline.clear();
        if (c.kind == Command::Rect)
          appendRect(outline, v[0], v[1], v[2], v[3]);
        else if (c.kind == Command::RoundRect)
          appendRoundRect(outline, v[0], v[1], v[2], v[3], v[4] / 2, v[5] / 2);
        else if (c.kind == Command::Circle)
          appendEllipse(outline, v[0], v[1], std::abs(v[2]), std::abs(v[2]));
        else
          appendEllipse(outline, v[0] + v[2] / 2, v[1] + v[3] / 2, std::abs(v[2] / 2),
                        std::abs(v[3] / 2));
        b.shape(outline);
        break;
    }
  }
  b.finish();
  for (const Pass& p : compiled_->passes) {
    double half = p.fill ? 0 : p.width / 2;
    Rect r{p.box.x - half, p.box.y - half, p.box.width + 2 * half, p.box.height + 2 * half};
    compiled_->bounds = compiled_->bounds ? compiled_->bounds->united(r) : r;
  }
  compiled_->cacheable = worthCaching(compiled_->passes);
  return *compiled_;
}

bool Graphics::empty() const {
  return compiled().passes.empty();
}

std::optional<Rect> Graphics::bounds() const {
  return compiled().bounds;
}

std::optional<Rect> Graphics::solidRect() const {
  bool filling = false, outlined = false;
  std::optional<Rect> rect;
  for (const Command& c : commands_) {
    switch (c.kind) {
      case Command::LineStyle:
        outlined = c.v[0] >= 0;  // NaN or negative: no outline
        break;
      case Command::Fill:
        if (rect || !(c.v[0] >= 1)) return std::nullopt;
        filling = true;
        break;
      case Command::EndFill:
        filling = false;
        break;
      case Command::Rect: {
        if (!filling || outlined || rect) return std::nullopt;
        double x = c.v[0], y = c.v[1], w = c.v[2], h = c.v[3];
        if (w == 0 || h == 0) return std::nullopt;
        if (w < 0) x += w, w = -w;
        if (h < 0) y += h, h = -h;
        rect = Rect{x, y, w, h};
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return rect;
}

bool Graphics::hitTest(double x, double y) const {
  const Impl& impl = compiled();
  if (!impl.bounds || x < impl.bounds->x || y < impl.bounds->y || x > impl.bounds->right() ||
      y > impl.bounds->bottom())
    return false;
  cairo_t* cr = scratch();
  for (const Pass& p : impl.passes) {
    double half = p.fill ? 0 : std::max(p.width, 1.0) / 2;
    if (x < p.box.x - half || x > p.box.right() + half || y < p.box.y - half ||
        y > p.box.bottom() + half)
      continue;
    emitPath(cr, p.path);
    bool hit;
    if (p.fill) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      hit = cairo_in_fill(cr, x, y);
    } else {
      cairo_set_line_width(cr, std::max(p.width, 1.0));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      hit = cairo_in_stroke(cr, x, y);
    }
    if (hit) {
      cairo_new_path(cr);
      return true;
    }
  }
  cairo_new_path(cr);
  return false;
}

namespace {
// Edges that are not upright are rasterised from where they enter the clip, so the same
// turned shape drawn under a smaller clip can come out a level off along its edges. Drawn
// whole into its own image, it shows the same pixels whatever part is being drawn again.
bool turned(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return m.xy != 0 || m.yx != 0;
}
}  // namespace

void Graphics::draw(cairo_t* cr) const {
  const Impl& impl = compiled();
  if (impl.passes.empty()) return;
  if ((impl.cacheable || turned(cr)) && impl.raster.draw(cr, impl.passes, *impl.bounds)) return;
  replay(cr, impl.passes);
}

bool Graphics::drawWithAlpha(cairo_t* cr, double alpha) const {
  const Impl& impl = compiled();
  if (impl.passes.empty()) return true;
  if ((impl.cacheable || turned(cr)) && impl.raster.draw(cr, impl.passes, *impl.bounds, alpha))
    return true;
  // One fill cannot overlap itself: paint its source through it with the alpha.
  if (impl.passes.size() != 1 || !impl.passes[0].fill) return false;
  const Pass& p = impl.passes[0];
  cairo_save(cr);
  emitPath(cr, p.path);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_set_source(cr, p.source.get());
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  return true;
}

}  // namespace platform
