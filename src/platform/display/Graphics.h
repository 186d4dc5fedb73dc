#pragma once
// A recorded vector drawing: line style, solid and gradient fills, rectangles, rounded
// rectangles, circles, ellipses and paths with quadratic curves. The renderer replays it;
// bounds and hit tests are computed from the same geometry (a stroke adds half its
// thickness on each side; a press on a circle's bounding-box corner misses it).
//
// Semantics: a fill collects the segments and shapes drawn until endFill, the next fill or
// the end, and is closed back to each subpath's start (even-odd rule, so a shape drawn
// inside another in the same fill cuts a hole); the line style in effect when a segment or
// shape is drawn outlines it (round caps and joins; thickness 0 is a one-device-pixel
// hairline); a fill is painted first, then the outlines drawn while it was open.
//
// Cost: a drawing with curves, outlines or gradients is kept as pixels for the device
// transform it was last drawn with (up to 512 × 512 pixels) and copied while that holds;
// moving by whole pixels keeps it.

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/Geometry.h"

namespace platform {

class DisplayObject;

enum class GradientType { Linear, Radial };

class Graphics {
 public:
  explicit Graphics(DisplayObject* owner = nullptr);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  void clear();
  // thickness NaN or negative: no outline. Colour 0xRRGGBB.
  void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(),
                 std::uint32_t color = 0, double alpha = 1);
  void beginFill(std::uint32_t color, double alpha = 1);
  // ratios 0..255 along the gradient box (see createGradientBox). box maps the gradient's
  // own square, -819.2..819.2 on both axes, into local space: a linear gradient runs along
  // its x axis, a radial one is the circle of radius 819.2 around its centre. Outside the
  // box the end colours continue.
  void beginGradientFill(GradientType type, std::vector<std::uint32_t> colors,
                         std::vector<double> alphas, std::vector<double> ratios, const Matrix& box);
  // The matrix that maps the gradient square onto a width × height box at (tx, ty),
  // rotated by rotationRad about the box's centre.
  static Matrix createGradientBox(double width, double height, double rotationRad = 0,
                                  double tx = 0, double ty = 0);
  void endFill();

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double controlX, double controlY, double anchorX, double anchorY);
  void drawRect(double x, double y, double w, double h);
  // Corner ellipse of ellipseWidth × ellipseHeight (NaN height: same as width).
  void drawRoundRect(double x, double y, double w, double h, double ellipseWidth,
                     double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double w, double h);

  bool empty() const;
  // Local bounds including strokes; nullopt when nothing is drawn.
  std::optional<Rect> bounds() const;
  // The rectangle when the drawing is one opaque solid fill of one rectangle and nothing
  // else (no outline); nullopt otherwise. Masks of that shape need no image of their own.
  std::optional<Rect> solidRect() const;
  // Whether a fill or a stroke covers the local point.
  bool hitTest(double x, double y) const;
  // Replays the drawing into cr (in the current user space). Leaves cr's state as it was.
  void draw(cairo_t* cr) const;
  // Draws as one image painted with alpha would look (where strokes and fills overlap,
  // the lower ones do not show through). false when that needs an intermediate image,
  // which the caller then makes.
  bool drawWithAlpha(cairo_t* cr, double alpha) const;

 private:
  struct Impl;
  DisplayObject* owner_;
  // The commands resolved into fill and stroke passes; built on first use after a change.
  mutable std::unique_ptr<Impl> compiled_;
  const Impl& compiled() const;
  struct Command {
    enum Kind {
      LineStyle,
      Fill,
      GradientFill,
      EndFill,
      MoveTo,
      LineTo,
      CurveTo,
      Rect,
      RoundRect,
      Circle,
      Ellipse
    } kind;
    double v[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t color = 0;
    GradientType gradientType = GradientType::Linear;
    std::vector<std::uint32_t> colors;
    std::vector<double> alphas, ratios;
    Matrix box;
  };
  std::vector<Command> commands_;
  void push(Command c);
  void pushGeometry(int kind, std::initializer_list<double> values);
};

}  // namespace platform
