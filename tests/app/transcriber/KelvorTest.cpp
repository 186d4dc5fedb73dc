// The about window's dot figure as a person sees it move: the rest view at the start, the
// camera following the pointer, and the return to the rest view after a long stillness.
// Expected positions come from a plain pinhole camera on the figure's x axis, not from the
// figure's own projection.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "applications/transcriber/Kelvor.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/testing/Driver.h"

using objects::Kelvor;
using platform::make;
using platform::Ref;

namespace {

struct Figure {
  platform::testing::Driver d{640, 400};
  Ref<Kelvor> k;

  Figure() {
    d.move(300, 300);
    k = make<Kelvor>();
    d.stage().addChild(k);
  }
  ~Figure() { k->destroy(); }

  // Exactly one display frame of the figure.
  void step() {
    const int n = k->frameCount();
    while (k->frameCount() == n) d.advance(platform::AppLoop::kFrameMs / 4);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }

  // Camera at (45, 50) looking along +x (side = +1), or at (55, 50) looking along -x (-1).
  // Returns the first dot that is not where that camera shows it, or "" when all are.
  std::string offView(int side) const {
    const double camX = 50 - 5 * side;
    for (int i = 0; i < Kelvor::kDots; ++i) {
      const auto& p = Kelvor::points()[static_cast<std::size_t>(i)];
      const double forward = (p.x - camX) * side;
      const double ex = 100 - side * 200 * (50 - p.y) / forward;
      const double ey = 25 - 200 * (p.z - 4) / forward;
      const double size = 200 * 0.1 / forward;
      const auto* dot = k->dot(i);
      if (std::abs(dot->x() - ex) > 1e-6 || std::abs(dot->y() - ey) > 1e-6 ||
          std::abs(dot->width() - size) > 1e-6 || std::abs(dot->height() - size) > 1e-6)
        return "dot " + std::to_string(i + 1) + " at (" + std::to_string(dot->x()) + ", " +
               std::to_string(dot->y()) + ") size " + std::to_string(dot->width()) +
               ", expected (" + std::to_string(ex) + ", " + std::to_string(ey) + ") size " +
               std::to_string(size);
    }
    return "";
  }
};

constexpr int kRest = 1, kFromLeft = -1;

}  // namespace

TEST(Kelvor, StartsInTheRestViewAndKeepsItThroughTheFirstFrames) {
  Figure f;
  EXPECT_EQ(f.offView(kRest), "") << "before the first frame";
  // Pointer moves during the first four frames do not turn the camera.
  for (int i = 0; i < 4; ++i) {
    f.d.move(20 + i, 75);
    f.step();
    EXPECT_EQ(f.offView(kRest), "") << "frame " << f.k->frameCount();
  }
  // A still pointer afterwards keeps the rest view too.
  f.steps(20);
  EXPECT_EQ(f.offView(kRest), "");
  // The dots are red discs, drawn over one another in order.
  EXPECT_EQ(f.d.rgb(static_cast<int>(f.k->dot(0)->x()), static_cast<int>(f.k->dot(0)->y())),
            0xff0000u);
}

TEST(Kelvor, FollowsThePointerAndReturnsToRestAfterAThousandStillFrames) {
  Figure f;
  f.steps(6);
  // Straight to the left of (100, 75): the camera goes to the other side, (55, 50).
  f.d.move(20, 75);
  f.step();
  EXPECT_EQ(f.offView(kFromLeft), "");
  EXPECT_DOUBLE_EQ(f.k->angle(), 0);

  // Still for 1000 frames: the view holds; the 1001st returns to rest.
  f.steps(1000);
  EXPECT_EQ(f.offView(kFromLeft), "");
  f.step();
  EXPECT_EQ(f.offView(kRest), "");
  f.steps(3);
  EXPECT_EQ(f.offView(kRest), "");

  // The next movement takes the camera to the pointer's angle at once.
  f.d.move(20, 75 - 80);
  f.step();
  EXPECT_NEAR(f.k->angle(), 45, 1e-9);
  f.d.move(20, 75);
  f.step();
  EXPECT_EQ(f.offView(kFromLeft), "");
}

TEST(Kelvor, ProjectsTheCentreAndDotsAtEyeHeightOntoTheHorizon) {
  // Every camera angle: the centre of the orbit shows at (100, 25), anything at the eye's
  // height on the line y = 25.
  for (double a : {0.0, 37.0, 90.0, 180.0, 233.0, -120.0, 359.0}) {
    const auto cam = Kelvor::camera(a);
    EXPECT_NEAR(std::hypot(cam.x - 50, cam.y - 50), 5, 1e-9) << a;
    const auto centre = Kelvor::project({50, 50, 4}, cam);
    EXPECT_NEAR(centre.x, 100, 1e-9) << a;
    EXPECT_NEAR(centre.y, 25, 1e-9) << a;
    EXPECT_NEAR(Kelvor::project({51, 52, 4}, cam).y, 25, 1e-9) << a;
  }
}
