#include "platform/system/Screen.h"

namespace platform {
namespace {
bool gFullScreen = false;
std::string gOrientation = Screen::DEFAULT;
}  // namespace

void Screen::requestFullScreen(bool on) {
  gFullScreen = on;
  if (fullScreenHook) fullScreenHook(on);
}

bool Screen::fullScreenRequested() {
  return gFullScreen;
}

void Screen::requestOrientation(const std::string& orientation) {
  gOrientation = orientation;
  if (orientationHook) orientationHook(orientation);
}

std::string Screen::orientation() {
  if (currentOrientationHook) return currentOrientationHook();
  return gOrientation;
}

void Screen::reset() {
  fullScreenHook = nullptr;
  orientationHook = nullptr;
  currentOrientationHook = nullptr;
  gFullScreen = false;
  gOrientation = DEFAULT;
}

}  // namespace platform
