/*
 * Builds the screen once the shared base address and a latency value are in place, and lays it out
 * again after addChild, because the layout reads its parent's y.
 */
#include "applications/loopMixer/DocClass.h"

#include "AppSettings.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/LoopMixer2.h"

namespace loopMixer {

DocClass::DocClass(platform::Stage* stage) : DocClassBase(stage) {
  globals["loopMixer"] = {{"baseURL", AppSettings::serverBaseURL()}};
  if (Utils::getStoredValue(StoredKeys::latency).empty())
    Utils::setStoredValue(StoredKeys::latency, kDefaultLatency);
  loopMixer_ = platform::make<LoopMixer2>();
  addChild(loopMixer_);
  loopMixer_->resize();
}

DocClass::~DocClass() = default;

void DocClass::setY(double v) {
  DocClassBase::setY(v);
  if (loopMixer_) loopMixer_->resize();
}

void DocClass::destroy() {
  if (loopMixer_) {
    // The member is cleared first, so a setY during teardown finds no screen to lay out.
    platform::Ref<LoopMixer2> m = loopMixer_;
    loopMixer_ = nullptr;
    m->destroy();
  }
  DocClassBase::destroy();
}

}  // namespace loopMixer
