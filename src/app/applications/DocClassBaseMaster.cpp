#include "applications/DocClassBaseMaster.h"

#include "assets/KVEvent.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

using namespace platform;

DocClassBaseMaster::DocClassBaseMaster(Stage& stage) : stage_(&stage) {
  instance = this;
  setName("root");
  stage.addChild(Ref<DisplayObject>(this));
  // One unit is one device pixel: the app scales its content itself from the stage height.
  stage.align = "TL";
  stage.scaleMode = "noScale";
  stage.quality = "best";
  baseSubs_.push_back(stage.on(Event::RESIZE, [this](Event& e) { resize(&e); }));
  // The program (or a test) is ending: the root ends what it made while the services last.
  baseSubs_.push_back(stage.on(Event::EXITING, [this](Event&) { destroy(); }));
}

DocClassBaseMaster::~DocClassBaseMaster() {
  if (instance == this) instance = nullptr;
}

void DocClassBaseMaster::resize(Event*) {
  // It bubbles, so overlays and controls hear it on the stage without knowing the hub.
  KVEvent e(KVEvent::RESIZE, true);
  dispatchEvent(e);
}

void DocClassBaseMaster::destroy() {
  Ref<DocClassBaseMaster> keep(this);
  baseSubs_.clear();
  if (instance == this) instance = nullptr;
  if (parent()) parent()->removeChild(this);
}

platform::Stage* DocClassBaseMaster::appStage() {
  if (instance) return &instance->stage();
  return platform::Stage::current();
}
