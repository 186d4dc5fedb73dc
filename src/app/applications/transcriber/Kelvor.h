#pragma once
// The about window's little figure: 235 red dots placed in three dimensions and drawn in
// perspective by a camera circling the figure's centre (50, 50) at 5 units, at height 4.
// The camera sits on the side away from the pointer (as seen from (100, 75)); the first
// frames, and every stretch of more than kIdleLimit frames without pointer movement, show
// the rest view from angle 180.

#include <array>
#include <cstddef>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/Shape.h"

namespace objects {

class Kelvor : public KVClip {
 public:
  static constexpr int kDots = 235;
  static constexpr int kIdleLimit = 1000;
  static constexpr double kRestAngle = 180;
  static constexpr double kDotRadius = 5;
  static constexpr unsigned kDotColour = 0xff0000;

  struct Point3 {
    double x, y, z;
  };
  struct Camera {
    double x, y, heading;
  };

  // The figure's points, dot 1 first.
  static const std::array<Point3, kDots>& points();
  // The camera for an angle in degrees.
  static Camera camera(double angle);
  // Where a point shows from the camera: its centre and its apparent size.
  struct Projection {
    double x, y, size;
  };
  static Projection project(const Point3& p, const Camera& c);

  Kelvor();
  ~Kelvor() override;

  int frameCount() const { return frameCount_; }
  int idleCount() const { return idleCount_; }
  // The camera angle of the last frame shown.
  double angle() const { return angle_; }
  platform::Shape* dot(int index) const { return dots_[static_cast<std::size_t>(index)].get(); }

  // One frame of the figure, as the per-frame tick runs it.
  void update();

  void destroy() override;

 private:
  void place(double angle);

  std::array<platform::Ref<platform::Shape>, kDots> dots_;
  int frameCount_ = 0;
  int idleCount_ = kIdleLimit + 2;
  double lastX_ = 0, lastY_ = 0;
  double angle_ = kRestAngle;
  platform::Subscription tick_;
};

}  // namespace objects
