/*
 * Turns the pointer's position into a camera angle on each frame and shows a fixed table of points
 * as flat dots seen from there. The constructor makes the dots and places them at the rest angle;
 * after that the frame event drives update(), which picks the angle, and place() runs each point
 * through project(). Dot i belongs to point i, so table and dots must keep the same length and
 * order. Angles are in degrees.
 */
#include "applications/transcriber/Kelvor.h"

#include <cmath>
#include <numbers>

#include "platform/core/Event.h"
#include "platform/display/Graphics.h"

using namespace platform;

namespace objects {

namespace {

constexpr double kDeg = std::numbers::pi / 180;
double sinD(double a) {
  return std::sin(a * kDeg);
}
double cosD(double a) {
  return std::cos(a * kDeg);
}
double tanD(double a) {
  return std::tan(a * kDeg);
}
double atan2D(double y, double x) {
  return std::atan2(y, x) / kDeg;
}

// The point the pointer's direction is taken from, and the figure's centre.
constexpr double kAimX = 100, kAimY = 75;
constexpr double kCentreX = 50, kCentreY = 50;
constexpr double kOrbit = 5;
constexpr double kEyeHeight = 4;
// Screen placement: the view's centre and its focal length.
constexpr double kViewX = 100, kViewY = 25, kFocal = 200;
constexpr double kDotDepth = 0.1;  // a dot's apparent extent in figure units

std::array<Kelvor::Point3, Kelvor::kDots> buildPoints() {
  // The counts below add up to exactly kDots. One point more would write past the array's end; one
  // fewer would leave a dot at (0, 0, 0).
  std::array<Kelvor::Point3, Kelvor::kDots> p{};
  std::size_t n = 0;
  auto segment = [&](int count, auto at) {
    for (int i = 1; i <= count; ++i) p[n++] = at(static_cast<double>(i));
  };
  using P = Kelvor::Point3;
  segment(50, [](double i) { return P{50, 49 + 0.08 * i, 3}; });
  // Ten-degree steps make 18 points half a turn: z goes from 3 to 3.5, the heights of the lines
  // before and after it.
  segment(18, [](double i) { return P{50, 49 - 0.25 * sinD(10 * i), 3.25 - 0.25 * cosD(10 * i)}; });
  segment(20, [](double i) { return P{50, 49 + 0.1 * i, 3.5}; });
  segment(18, [](double i) { return P{49.75 + 0.25 * cosD(10 * i), 53 + 0.25 * sinD(10 * i), 3}; });
  segment(25, [](double i) { return P{49.5, 53 - 0.1 * i, 3}; });
  segment(9, [](double i) { return P{50, 51 + 0.45 * sinD(10 * i), 3.75 - 0.25 * cosD(10 * i)}; });
  segment(9, [](double i) { return P{50, 51 + 0.45 * sinD(10 * i), 3.25 + 0.25 * cosD(10 * i)}; });
  segment(9, [](double i) { return P{50 - 0.25 * cosD(10 * i), 51 + 0.45 * sinD(10 * i), 3.5}; });
  segment(9, [](double i) { return P{50 + 0.25 * cosD(10 * i), 51 + 0.45 * sinD(10 * i), 3.5}; });
  segment(18, [](double i) {
    return P{50 + 0.25 * sinD(20 * i), 51.45, 3.5 + 0.25 * cosD(20 * i)};
  });
  segment(10, [](double i) { return P{50, 50.4, 3 + 0.05 * i}; });
  segment(10, [](double i) { return P{50, 49.2, 3 + 0.05 * i}; });
  segment(10, [](double i) { return P{50, 49.6, 3 + 0.05 * i}; });
  segment(10, [](double i) { return P{50 - 0.05 * i, 50.6, 3}; });
  segment(10, [](double i) { return P{50 - 0.05 * i, 51, 3}; });
  return p;
}

}  // namespace

const std::array<Kelvor::Point3, Kelvor::kDots>& Kelvor::points() {
  static const std::array<Point3, kDots> table = buildPoints();
  return table;
}

Kelvor::Camera Kelvor::camera(double a) {
  // The camera looks back at the centre: at angle 180 it stands at (45, 50) with heading 360,
  // which is along x.
  double h = a + 180;
  if (h > 360) h -= 360;
  return Camera{kCentreX + kOrbit * cosD(a), kCentreY - kOrbit * sinD(a), h};
}

Kelvor::Projection Kelvor::project(const Point3& p, const Camera& c) {
  const double dy = c.y - p.y;
  const double dx = p.x - c.x;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double b = atan2D(dy, dx);
  double h = c.heading;
  // Brings the heading within half a turn of the bearing b, so that heading 360 and bearing 10
  // give r = 10, not -350.
  if (h > b + 180) h -= 360;
  if (h < b - 180) h += 360;
  const double r = b - h;
  // Depth along the line of sight, not the distance d. A dot at depth 5 shows 200 * 0.1 / 5 = 4
  // wide.
  const double f = cosD(r) * d;
  const double e = atan2D(p.z - kEyeHeight, f);
  const double s = std::abs(atan2D(kDotDepth, f));
  return Projection{kViewX - kFocal * tanD(r), kViewY - kFocal * tanD(e), kFocal * tanD(s)};
}

Kelvor::Kelvor() {
  // Later dots are drawn over earlier ones, so creation order is the stacking order.
  for (auto& dot : dots_) {
    dot = make<Shape>();
    Graphics& g = dot->graphics();
    g.beginFill(kDotColour);
    g.drawCircle(0, 0, kDotRadius);
    g.endFill();
    addChild(dot);
  }
  place(kRestAngle);
  tick_ = on(Event::ENTER_FRAME, [this](Event&) { update(); });
}

Kelvor::~Kelvor() = default;

void Kelvor::update() {
  if (disposed()) return;
  ++frameCount_;
  const double mx = mouseX(), my = mouseY();
  double a = atan2D(kAimY - my, kAimX - mx);
  // The idle count starts above the limit and movement in the first five frames does not reset it,
  // so a pointer that stops that early falls straight back to the rest view.
  if (mx == lastX_ && my == lastY_) {
    ++idleCount_;
    if (idleCount_ > kIdleLimit) a = kRestAngle;
  } else if (frameCount_ > 5) {
    idleCount_ = 0;
  }
  lastX_ = mx;
  lastY_ = my;
  if (frameCount_ < 5) a = kRestAngle;
  place(a);
}

void Kelvor::place(double a) {
  angle_ = a;
  const Camera c = camera(a);
  const auto& pts = points();
  for (std::size_t i = 0; i < dots_.size(); ++i) {
    const Projection p = project(pts[i], c);
    Shape& dot = *dots_[i];
    dot.setX(p.x);
    dot.setY(p.y);
    dot.setWidth(p.size);
    dot.setHeight(p.size);
  }
}

void Kelvor::destroy() {
  if (disposed()) return;
  Ref<Kelvor> self(this);
  // The tick goes first, because place() dereferences each dot and the dots are nulled below.
  tick_.reset();
  removeChildren();
  for (auto& dot : dots_) dot = nullptr;
  KVClip::destroy();
}

}  // namespace objects
