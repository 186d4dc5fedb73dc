/*
 * Passes stored values to the shared key-value store and flips the stage between the two landscape
 * orientations. The last request is kept in the current Runtime.
 */
#include "utils/UtilsAir.h"

#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Screen.h"

using platform::Screen;

namespace utils {

std::string UtilsAir::getStoredValue(const std::string& key) {
  return platform::KeyValueStore::shared().getText(key);
}

void UtilsAir::setStoredValue(const std::string& key, const std::string& value) {
  platform::KeyValueStore::shared().setText(key, value);
}

namespace {
struct LastOrientation {
  std::string value;
};
}  // namespace

std::string& UtilsAir::lastOrientation() {
  return platform::Runtime::current().get<LastOrientation>().value;
}

void UtilsAir::orientationChange() {
  std::string current = lastOrientation();
  // The screen is asked only until the first request; after that the remembered value decides, so
  // left gives right and right gives left.
  if (current.empty()) current = Screen::orientation();
  std::string next = current == Screen::ROTATED_LEFT ? Screen::ROTATED_RIGHT : Screen::ROTATED_LEFT;
  lastOrientation() = next;
  Screen::requestOrientation(next);
  if (auto* stage = platform::Stage::current()) stage->requestOrientation(next);
}

}  // namespace utils
