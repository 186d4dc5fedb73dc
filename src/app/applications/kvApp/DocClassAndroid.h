#pragma once
// The root the program puts on the stage. Once the hub has started, fonts made from here
// on are half the size that the start-up used.

#include "applications/kvApp/DocClass.h"

namespace kvApp {

class DocClassAndroid : public DocClass {
 public:
  static constexpr double kFontSizeScaleAfterStart = 0.5;

  explicit DocClassAndroid(platform::Stage& stage);
};

}  // namespace kvApp
