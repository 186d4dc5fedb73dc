#pragma once
// Full-screen and orientation requests from the app, carried out by the device services of
// the backend (a desktop window has no orientation of its own; a phone backend turns the
// display). The last requests are remembered for the run.

#include <string>

namespace platform {

class Screen {
 public:
  // Orientation names.
  static constexpr const char* DEFAULT = "default";  // upright
  static constexpr const char* ROTATED_LEFT = "rotatedLeft";
  static constexpr const char* ROTATED_RIGHT = "rotatedRight";
  static constexpr const char* UPSIDE_DOWN = "upsideDown";

  static void requestFullScreen(bool on);
  static bool fullScreenRequested();
  static void requestOrientation(const std::string& orientation);
  // The device's orientation; on a device without one, the last request (or DEFAULT).
  static std::string orientation();
};

}  // namespace platform
