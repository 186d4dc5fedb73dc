/*
 * Puts the about art on display and makes its link part a button that opens the web site; if the
 * art or the part is missing, the constructor stops early and no link is wired.
 */
#include "applications/transcriber/AboutText.h"

#include "AppSettings.h"
#include "platform/display/MouseEvent.h"
#include "platform/system/Browser.h"
#include "utils/Utils.h"

using namespace platform;

namespace transcriber {

AboutText::AboutText() {
  art_ = utils::Utils::getAsset(kSymbol);
  if (!art_) return;
  addChild(art_);
  link_ = art_->getChildByName(kLinkPart);
  if (!link_) return;
  if (auto* c = dynamic_cast<Container*>(link_)) {
    c->setButtonMode(true);
    c->setMouseChildren(false);
  }
  linkSub_ = link_->on(MouseEvent::CLICK, [this](Event&) { doBrivvleClick(); });
}

AboutText::~AboutText() = default;

void AboutText::doBrivvleClick() {
  Browser::open(AppSettings::brivvleURL());
}

void AboutText::destroy() {
  if (disposed()) return;
  // Holds the object until the base class has finished, even if removal drops other references.
  Ref<AboutText> self(this);
  linkSub_.reset();
  link_ = nullptr;
  removeChildren();
  art_ = nullptr;
  KVClip::destroy();
}

}  // namespace transcriber
