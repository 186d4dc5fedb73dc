/*
 * Lowers the shared font scale once the hub's constructor has finished.
 */
#include "applications/kvApp/DocClassAndroid.h"

#include "Utils.h"

namespace kvApp {

DocClassAndroid::DocClassAndroid(platform::Stage& stage) : DocClass(stage) {
  Utils::FontSizeScaleMultiplier = kFontSizeScaleAfterStart;
}

}  // namespace kvApp
