#pragma once
// Full-screen and orientation requests from the app, carried out by the backend, which
// fills the hooks when it starts (a desktop window has no orientation of its own; a phone
// backend turns the display). Without a hook the request is only remembered.

#include <functional>
#include <string>

namespace platform {

class Screen {
 public:
  // Orientation names.
  static constexpr const char* DEFAULT = "default";  // upright
  static constexpr const char* ROTATED_LEFT = "rotatedLeft";
  static constexpr const char* ROTATED_RIGHT = "rotatedRight";
  static constexpr const char* UPSIDE_DOWN = "upsideDown";

  static inline std::function<void(bool)> fullScreenHook;
  static inline std::function<void(const std::string&)> orientationHook;
  // The device's current orientation; without it the last request (or DEFAULT).
  static inline std::function<std::string()> currentOrientationHook;

  static void requestFullScreen(bool on);
  static bool fullScreenRequested();
  static void requestOrientation(const std::string& orientation);
  static std::string orientation();
  // Back to no hooks and nothing requested (between tests).
  static void reset();
};

}  // namespace platform
