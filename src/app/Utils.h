#pragma once
// The app's static helpers: the scaling rule (everything is sized from the stage's shorter
// side, which is its height in landscape),
// device services, text fields and markup, fitting and colouring display objects, sound
// channel shortcuts and small text and list operations.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/RefCounted.h"
#include "platform/core/Ref.h"

namespace platform {
class Container;
class DisplayObject;
class SoundChannel;
class Stage;
class Symbol;
class TextField;
}  // namespace platform

class KVClip;

class Utils {
 public:
  // Sizes in code are meant for a landscape stage this many pixels high.
  static constexpr double kDesignSide = 800;
  // scaleForStage() of the stage, set once by the hub at start-up.
  static inline double scaleMultiplier = 1;
  // 1 while the hub starts, 0.5 afterwards (set by the device root).
  static inline double FontSizeScaleMultiplier = 1;
  static constexpr double dg = std::numbers::pi / 180;  // degrees → radians
  static constexpr double rd = 180 / std::numbers::pi;  // radians → degrees

  // ---- Scaling
  // n × FontSizeScaleMultiplier × scaleMultiplier², rounded half up.
  static int fontSizeConversion(double n);
  static double scaleMultiply(double x) { return x * scaleMultiplier; }
  // The scale for a stage: its shorter side ÷ kDesignSide. A landscape stage is sized from
  // its height; a portrait one from its width, so that turning a tablet keeps every size
  // (taken from the height, a portrait stage would get a bar and texts 1.6 times too big).
  static double scaleForStage(double width, double height) {
    return std::min(width, height) / kDesignSide;
  }

  // ---- Device services (the active UtilsAirBase)
  static std::string getStoredValue(const std::string& key);
  static void setStoredValue(const std::string& key, const std::string& value);
  static std::string appVersion();
  static std::string uniqid();
  static std::string device();
  static std::string getFileURL(const std::string& name);

  // ---- Text
  // "RRGGBB" (an optional leading '#' or "0x" is accepted) → 0xRRGGBB; garbage gives 0.
  static std::uint32_t colorValue(const std::string& hex);
  // A new single-line, auto-sized, non-selectable field in the app's regular face; align
  // "left", "center" or "right" anchors the auto-size (and centres the text for "center").
  static platform::Ref<platform::TextField> tf(double size, const std::string& colour,
                                               const std::string& align = "left");
  // <b>, <i>, <bi> and their ends become the Lato faces' font tags; with convertLineBreaks,
  // every CR LF pair becomes <br>.
  static std::string htmlText(const std::string& text, bool convertLineBreaks = true);
  static void formatText(platform::TextField& field, const std::string& colour);
  static void tfBold(platform::TextField& field);
  static void tfItalic(platform::TextField& field);
  static void tfNormal(platform::TextField& field);
  // Colour of all the text and of text typed later.
  static void textfieldColor(platform::TextField& field, const std::string& colour = "000000");
  static void fontSize(platform::TextField& field, double size);
  static void tfColor(platform::TextField& field, const std::string& colour);
  static void addTextOutline(platform::DisplayObject& field, const std::string& colour = "000000",
                             double thickness = 1);

  // ---- Layout and display
  // A 100 × 100 rectangle of the colour at (0, 0); callers size it with width and height.
  static platform::Ref<KVClip> fill(const std::string& colour = "00ff00");
  // Scales o to fit inside w × h keeping its aspect ratio; centre: then centerMC.
  static void bestFit(platform::DisplayObject& o, double w, double h, bool centre = false);
  // Scales o to cover w × h keeping its aspect ratio; centre: then centerMC.
  static void crop(platform::DisplayObject& o, double w, double h, bool centre = false);
  // Centres o in a w × h box at the origin (an axis with size 0 is left alone).
  static void centerMC(platform::DisplayObject& o, double w, double h);
  static void scaleToWidth(platform::DisplayObject& o, double w);
  static void scaleToHeight(platform::DisplayObject& o, double h);
  // Members "scale" (percent), "xOffset", "yOffset"; missing or "" ones are skipped.
  static void pictureAlignment(platform::DisplayObject& o,
                               const std::map<std::string, std::string>& settings);
  // Removes every child; nothing for null.
  static void removeAllChildren(platform::Container* c);
  static void removeAllDisplayObjects(platform::Container* c) { removeAllChildren(c); }
  // A new instance of the library's symbol, or null when there is none.
  static platform::Ref<platform::Symbol> getAsset(const std::string& name);

  // ---- Colour (the object's colour transform)
  static void mcColor(platform::DisplayObject& o, const std::string& colour);
  static void mcTint(platform::DisplayObject& o, const std::string& colour, double amount);
  static void mcBrightness(platform::DisplayObject& o, double brightness);

  // ---- Sound
  static void setVolume(platform::SoundChannel* channel, double volume);
  static void setPan(platform::SoundChannel* channel, double pan);
  static void setMasterVolume(double volume);

  // ---- Data and text
  static double getDistance(double x1, double y1, double x2, double y2);
  // "" gives 0; a text that is no number gives NaN.
  static double getXMLNum(const std::string& text);
  // A uniform real in [0, 1).
  static double random();
  // One of lo … hi, both included.
  static int randomInt(int lo, int hi);
  // A real in [lo, hi + 1).
  static double randomFloat(double lo, double hi);
  // A random order of 0 … n − 1 (empty for n ≤ 0).
  static std::vector<int> shuffle(int n);
  template <class T>
  static std::vector<T> shuffleArray(const std::vector<T>& list) {
    std::vector<T> out;
    out.reserve(list.size());
    for (int i : shuffle(static_cast<int>(list.size()))) out.push_back(list[i]);
    return out;
  }
  // Sorts rows in place by the numeric value of field `index`, smallest first (rows
  // without that field and non-numbers go last, in their order).
  template <class Row>
  static std::vector<Row>& sortArrayByIndexAscending(std::vector<Row>& rows, std::size_t index) {
    std::stable_sort(rows.begin(), rows.end(), [index](const Row& a, const Row& b) {
      double va = fieldNumber(a, index), vb = fieldNumber(b, index);
      if (std::isnan(va)) return false;
      return std::isnan(vb) || va < vb;
    });
    return rows;
  }
  // The same, then reversed: largest first.
  template <class Row>
  static std::vector<Row>& sortArrayByIndexDesc(std::vector<Row>& rows, std::size_t index) {
    sortArrayByIndexAscending(rows, index);
    std::reverse(rows.begin(), rows.end());
    return rows;
  }
  template <class Row>
  static std::vector<Row>& sortArrayDesc(std::vector<Row>& rows, std::size_t index) {
    return sortArrayByIndexDesc(rows, index);
  }
  // Drops default-namespace declarations (xmlns="…"), then parses. A text that does not
  // parse gives an empty document (and status says why).
  static std::unique_ptr<pugi::xml_document> xmlResult(const std::string& text,
                                                       pugi::xml_parse_result* status = nullptr);
  // White space removed at the start and end of every line; the line breaks stay.
  static std::string trim(const std::string& text);
  // Only the ASCII letters and digits, in order.
  static std::string strToVar(const std::string& text);
  // "YYYY-MM-DDTHH:MM:SSZ" → seconds since 1970 (UTC); nullopt for anything unreadable.
  static std::optional<std::time_t> isoToDate(const std::string& text);
  // The part after the last ".", in lower case (the whole name without a dot).
  static std::string fileExtension(const std::string& name);
  // Every occurrence replaced, left to right, without rescanning; an empty search
  // changes nothing.
  static std::string replaceAll(const std::string& text, const std::string& search,
                                const std::string& replacement);
  // The text as one or more CDATA sections that read back to the same text.
  static std::string cdata(const std::string& text);
  // A start-up parameter the program was launched with; "" when absent.
  static std::string getLoadParameter(const std::string& name, platform::Stage* stage = nullptr);
  // Set by whatever launches the app with parameters; the desktop program has none (its
  // options are settings), so there every parameter is "".
  static void setLoadParameters(std::map<std::string, std::string> parameters);
  // A phone model name for a screen size, or fallback.
  static std::string mobileDeviceType(int width, int height,
                                      const std::string& fallback = "iPhone5");

 private:
  template <class Row>
  static double fieldNumber(const Row& row, std::size_t index) {
    if (index >= row.size()) return std::nan("");
    const auto& v = row[index];
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>) {
      return static_cast<double>(v);
    } else {
      return getXMLNum(std::string(v));
    }
  }
};
