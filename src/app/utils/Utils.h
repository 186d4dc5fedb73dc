#pragma once
// The Transcriber's helpers: the root Utils' operations it uses, plus centring on its
// zoomed desktop and a plain filled box.

#include <functional>
#include <map>
#include <string>

#include "platform/core/RefCounted.h"
#include "platform/core/Ref.h"

namespace platform {
class Container;
class DisplayObject;
class SoundChannel;
class Symbol;
}  // namespace platform

namespace window {
class AlertBox;
}  // namespace window

namespace utils {

class Utils {
 public:
  static platform::Ref<platform::Symbol> getAsset(const std::string& name);
  static void mcColor(platform::DisplayObject& o, const std::string& colour);
  static void mcBrightness(platform::DisplayObject& o, double brightness);
  static void pictureAlignment(platform::DisplayObject& o,
                               const std::map<std::string, std::string>& settings);
  static double getXMLNum(const std::string& text);
  static void setVolume(platform::SoundChannel* channel, double volume);
  static void setPan(platform::SoundChannel* channel, double pan);
  static void setMasterVolume(double volume);

  // Centres o on the stage in the desktop's zoomed units:
  // x = stage width ÷ 2 ÷ stageScale − width ÷ 2, y likewise.
  static void centerMC(platform::DisplayObject& o);
  // The desktop's zoom; the Transcriber's root installs it (1 without one).
  static inline std::function<double()> stageScaleSource;
  static double stageScale();

  // A plain container holding a width × height rectangle of the colour.
  static platform::Ref<platform::Container> fill(double width = 10, double height = 10,
                                                 const std::string& colour = "000000");

  // Opens an alert box of the window toolkit showing the text, in the desktop's dialog
  // layer; the alert window owns it. Null when no desktop has a dialog layer.
  static window::AlertBox* alert(const std::string& text);
};

}  // namespace utils
