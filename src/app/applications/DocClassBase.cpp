/*
 * Ties a tool's root to the stage, relaying its size changes as KVEvent::RESIZE until destroy()
 * drops the subscription.
 */
#include "applications/DocClassBase.h"

#include "applications/AppLifetime.h"
#include "assets/KVEvent.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

using namespace platform;

DocClassBase::DocClassBase(Stage* stage) : stage_(stage) {
  AppLifetime::begin();
  instance = this;
  if (!stage) return;
  stage->addChild(Ref<DisplayObject>(this));
  stage->align = "TL";
  stage->scaleMode = "noScale";
  stage->quality = "best";
  baseSubs_.push_back(stage->on(Event::RESIZE, [this](Event& e) { resize(&e); }));
}

DocClassBase::~DocClassBase() {
  // A newer root may already be instance, and it must stay so when an older one goes.
  if (instance == this) instance = nullptr;
}

void DocClassBase::resize(Event*) {
  KVEvent e(KVEvent::RESIZE);
  dispatchEvent(e);
}

void DocClassBase::destroy() {
  // Leaving the parent can release the last other reference, so this one keeps the object alive
  // until the function ends.
  Ref<DocClassBase> keep(this);
  baseSubs_.clear();
  if (instance == this) instance = nullptr;
  if (parent()) parent()->removeChild(this);
}
