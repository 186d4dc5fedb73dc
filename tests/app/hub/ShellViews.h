#pragma once
// What a person sees of the shell, measured on the stage: the smallest text shown under a
// display object (text fields and the labels drawn in the art) and where things stand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>

#include "platform/display/Container.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

namespace hub_test {

// Pixels on the stage per unit of o's own coordinates, up and down.
inline double stageScaleOf(const platform::DisplayObject& o) {
  platform::Point a = o.localToGlobal({0, 0}), b = o.localToGlobal({0, 100});
  return std::abs(b.y - a.y) / 100;
}

// The size in stage pixels of the smallest visible text field under o, or infinity.
inline double smallestFieldText(const platform::DisplayObject& o) {
  if (!o.visible() || o.alpha() <= 0) return std::numeric_limits<double>::infinity();
  double smallest = std::numeric_limits<double>::infinity();
  if (auto* tf = dynamic_cast<const platform::TextField*>(&o)) {
    if (!tf->text().empty()) {
      auto size = tf->getTextFormat().size;
      if (!size) size = tf->defaultTextFormat().size;
      if (size) smallest = *size * stageScaleOf(o);
    }
  }
  if (auto* c = dynamic_cast<const platform::Container*>(&o))
    for (const auto& child : c->children())
      smallest = std::min(smallest, smallestFieldText(*child));
  return smallest;
}

// The smallest font size written in a symbol's art (its <text> labels), in art units.
inline double smallestArtText(const std::string& symbol) {
  std::ifstream in(std::string(KV_TEST_SOURCE_DIR) + "/resources/symbols/" + symbol + ".svg");
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string svg = ss.str();
  static const std::regex size(R"(font-size\s*[=:]\s*"?([0-9.]+))");
  double smallest = std::numeric_limits<double>::infinity();
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), size); it != std::sregex_iterator();
       ++it)
    smallest = std::min(smallest, std::stod((*it)[1]));
  return smallest;
}

// o's bounds on the stage.
inline platform::Rect onStage(const platform::DisplayObject& o) {
  return o.getBounds(o.stage());
}

inline bool inside(const platform::Rect& inner, const platform::Rect& outer, double slack = 0.5) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

}  // namespace hub_test
