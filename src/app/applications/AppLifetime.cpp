#include "applications/AppLifetime.h"

#include <nlohmann/json.hpp>

#include "Utils.h"
#include "applications/DocClassBase.h"
#include "applications/DocClassBaseMaster.h"
#include "platform/core/Runtime.h"

void AppLifetime::begin() { platform::Runtime::current().get<AppLifetime>(); }

AppLifetime::~AppLifetime() {
  // A root still standing (its stage went first) is ended now, while the services it
  // uses are still there.
  if (DocClassBaseMaster* root = DocClassBaseMaster::instance) root->destroy();
  DocClassBaseMaster::instance = nullptr;
  DocClassBase::instance = nullptr;
  DocClassBase::globals = nlohmann::json::object();
  Utils::scaleMultiplier = 1;
  Utils::FontSizeScaleMultiplier = 1;
}
