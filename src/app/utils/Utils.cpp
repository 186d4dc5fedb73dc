/*
 * Forwards most calls to the root helpers of the same name and adds what the zoomed desktop needs:
 * a guarded zoom factor, centring that uses it, a filled box and an alert. The zoom comes from a
 * callback installed from outside and is asked for anew on each call.
 */
#include "utils/Utils.h"

#include <cmath>

// The root helpers (a plain "Utils.h" here would name this folder's own header).
#include "../Utils.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"
#include "window/AlertBox.h"
#include "window/DialogBoxManager.h"

using namespace platform;

namespace utils {

Ref<Symbol> Utils::getAsset(const std::string& name) {
  // The leading colons matter: inside this class a plain Utils names the class itself, and the
  // call would recurse without end.
  return ::Utils::getAsset(name);
}
void Utils::mcColor(DisplayObject& o, const std::string& colour) {
  ::Utils::mcColor(o, colour);
}
void Utils::mcBrightness(DisplayObject& o, double brightness) {
  ::Utils::mcBrightness(o, brightness);
}
void Utils::pictureAlignment(DisplayObject& o, const std::map<std::string, std::string>& settings) {
  ::Utils::pictureAlignment(o, settings);
}
double Utils::getXMLNum(const std::string& text) {
  return ::Utils::getXMLNum(text);
}
void Utils::setVolume(SoundChannel* channel, double volume) {
  ::Utils::setVolume(channel, volume);
}
void Utils::setPan(SoundChannel* channel, double pan) {
  ::Utils::setPan(channel, pan);
}
void Utils::setMasterVolume(double volume) {
  ::Utils::setMasterVolume(volume);
}

double Utils::stageScale() {
  double s = stageScaleSource ? stageScaleSource() : 1;
  // Zero, negative, infinite and NaN values all become 1, so callers can divide by the result.
  return s > 0 && std::isfinite(s) ? s : 1;
}

void Utils::centerMC(DisplayObject& o) {
  // An object not yet on a stage is centred on the current one; with neither, it keeps its
  // position.
  Stage* stage = o.stage() ? o.stage() : Stage::current();
  if (!stage) return;
  double scale = stageScale();
  // On a stage 1600 wide at zoom 2, an object 200 wide gets x = 1600 / 2 / 2 - 100 = 300.
  o.setX(stage->stageWidth() / 2.0 / scale - o.width() / 2);
  o.setY(stage->stageHeight() / 2.0 / scale - o.height() / 2);
}

Ref<Container> Utils::fill(double width, double height, const std::string& colour) {
  auto box = make<Container>();
  box->graphics().beginFill(::Utils::colorValue(colour));
  box->graphics().drawRect(0, 0, width, height);
  box->graphics().endFill();
  return box;
}

window::AlertBox* Utils::alert(const std::string& text) {
  if (!window::DialogBoxManager::instance()) return nullptr;
  auto box = make<window::AlertBox>();
  box->setText(text);
  // The alert window keeps it while it shows.
  return box->win() ? box.get() : nullptr;
}

}  // namespace utils
