/*
 * Builds a row of five buttons with key hints and turns their clicks into events dispatched from
 * the row itself. Each click handler passes its event to a do method, and send raises the matching
 * type with no further data. The down state of Play is the one piece of playback state kept here;
 * playing() reads it, doStop clears it, and doPlay without an event sets it.
 */
#include "applications/transcriber/PlayTransport.h"

#include <utility>

#include "applications/transcriber/GraphicFF.h"
#include "applications/transcriber/GraphicFRW.h"
#include "applications/transcriber/GraphicPlay.h"
#include "applications/transcriber/GraphicRW.h"
#include "applications/transcriber/GraphicStop.h"
#include "assets/KVEvent.h"

using namespace platform;

namespace objects {

namespace {
constexpr const char* kStopUp = "ce5d00";
constexpr const char* kStopDown = "ff7300";
constexpr const char* kPlayUp = "10ac00";
constexpr const char* kPlayDown = "18ff00";
constexpr const char* kWindUp = "0397aa";
constexpr const char* kWindDown = "00e1ff";
}  // namespace

PlayTransport::PlayTransport() {
  btnStop_ =
      makeButton(0, kStopUp, kStopDown, kStopDown, make<transcriber::GraphicStop>(), "space");
  btnPlay_ = makeButton(kButtonSize, kPlayUp, kPlayDown, kPlayDown,
                        make<transcriber::GraphicPlay>(), "space");
  // Play is the one button in the row that holds a state, which playing() reports.
  btnPlay_->isPushbutton = true;
  btnRW_ = makeButton(2 * kButtonSize, kWindUp, kWindDown, kWindDown,
                      make<transcriber::GraphicRW>(), "c, r");
  btnFF_ = makeButton(3 * kButtonSize, kWindUp, kWindDown, kWindDown,
                      make<transcriber::GraphicFF>(), "f");
  btnFullRewind_ = makeButton(4 * kButtonSize, kWindUp, kWindDown, kWindDown,
                              make<transcriber::GraphicFRW>(), "w");

  subs_.push_back(btnStop_->on(KVEvent::CLICK, [this](Event& e) { doStop(&e); }));
  subs_.push_back(btnPlay_->on(KVEvent::CLICK, [this](Event& e) { doPlay(&e); }));
  subs_.push_back(btnRW_->on(KVEvent::CLICK, [this](Event& e) { doRW(&e); }));
  subs_.push_back(btnFF_->on(KVEvent::CLICK, [this](Event& e) { doFF(&e); }));
  subs_.push_back(btnFullRewind_->on(KVEvent::CLICK, [this](Event& e) { doFullRW(&e); }));
}

PlayTransport::~PlayTransport() = default;

// Adds a button and its hint as children and returns the button. The border colour serves both the
// up and the down state, and the down colour also tints the hint.
Ref<KVButton> PlayTransport::makeButton(double x, const char* up, const char* down,
                                        const char* border, Ref<KVButtonImage> glyph,
                                        const char* hint) {
  auto btn = make<KVButton>("", kLabelSize);
  btn->upColor = up;
  btn->downColor = down;
  btn->upBorderColor = border;
  btn->downBorderColor = border;
  btn->setWidth(kButtonSize);
  btn->setHeight(kButtonSize);
  btn->addGraphic(std::move(glyph));
  btn->setX(x);
  addChild(btn);

  auto tf = make<KVTextField>(kHintSize, down);
  tf->setText(hint);
  // Centres the hint under its button: at x = 70 with a text 30 wide, 70 + 35 - 15 = 90. The text
  // has to be set first, since its width enters the sum.
  tf->setX(x + kButtonSize / 2 - tf->width() / 2);
  tf->setY(kButtonSize + kHintGap);
  addChild(tf);
  hints_.push_back(tf);
  return btn;
}

void PlayTransport::send(const char* type) {
  if (disposed()) return;
  Ref<PlayTransport> self(this);  // a listener may destroy the owner and with it the row
  Event e(type);
  dispatchEvent(e);
}

void PlayTransport::doStop(Event*) {
  // Play is released before the event goes out, so a listener that asks playing() already gets
  // false.
  if (btnPlay_) btnPlay_->turnOff();
  send(STOP);
}

void PlayTransport::doPlay(Event* e) {
  // The argument tells a press from a call by code. A press only reports PLAY, while a call
  // without an event only changes the button, so an owner showing playback it started itself does
  // not get PLAY sent back from here.
  if (e) {
    send(PLAY);
    return;
  }
  if (btnPlay_ && !btnPlay_->isDown) btnPlay_->turnOn();
}

void PlayTransport::doRW(Event*) {
  send(RW);
}
void PlayTransport::doFF(Event*) {
  send(FF);
}
void PlayTransport::doFullRW(Event*) {
  send(FULL_RW);
}

void PlayTransport::destroy() {
  if (disposed()) return;
  Ref<PlayTransport> self(this);
  subs_.clear();
  // Each pointer is cleared once its button is destroyed, so later calls to playing(), doStop or
  // doPlay find null and leave the button alone.
  for (Ref<KVButton>* b : {&btnStop_, &btnPlay_, &btnRW_, &btnFF_, &btnFullRewind_}) {
    if (*b) (*b)->destroy();
    *b = nullptr;
  }
  hints_.clear();
  removeChildren();
  KVClip::destroy();
}

}  // namespace objects
