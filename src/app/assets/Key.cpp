#include "assets/Key.h"

#include <cctype>

#include "assets/KeyEvent.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"

using namespace platform;

namespace {
// The runtime's tracker, made on first use.
struct Tracker {
  Ref<Key> key;
};
}  // namespace

Key& Key::instance() {
  Ref<Key>& k = Runtime::current().get<Tracker>().key;
  if (!k) k = Ref<Key>::adopt(new Key());
  return *k;
}

bool Key::initialized() {
  Tracker* t = Runtime::current().find<Tracker>();
  return t && t->key && t->key->attached_;
}

void Key::shutdown() {
  Runtime* r = Runtime::currentOrNull();
  Tracker* t = r ? r->find<Tracker>() : nullptr;
  if (!t || !t->key) return;
  t->key->subs_.clear();
  t->key = nullptr;
}

void Key::initialize(Stage* stage) {
  Key& k = instance();
  if (!stage || k.attached_) return;
  k.attached_ = true;
  k.subs_.push_back(stage->on(KeyboardEvent::KEY_DOWN, [&k](Event& e) {
    k.doKeyDown(static_cast<KeyboardEvent&>(e).keyCode);
  }));
  k.subs_.push_back(stage->on(KeyboardEvent::KEY_UP, [&k](Event& e) {
    k.doKeyUp(static_cast<KeyboardEvent&>(e).keyCode);
  }));
  // Keys held while the app is away are forgotten without a key-up.
  k.subs_.push_back(stage->on(Event::DEACTIVATE, [&k](Event&) { k.held_.clear(); }));
}

bool Key::isDown(unsigned keyCode) {
  if (!initialized()) throw std::logic_error("Key class has yet been initialized.");
  return instance().held_.count(keyCode) > 0;
}

void Key::doKeyDown(unsigned code) {
  held_.insert(code);
  KeyEvent e(KeyEvent::KEY_DOWN, code);
  dispatchEvent(e);
}

void Key::doKeyUp(unsigned code) {
  if (!held_.erase(code)) return;
  KeyEvent e(KeyEvent::KEY_UP, code);
  dispatchEvent(e);
}

unsigned Key::keyCode(const std::string& name) {
  if (unsigned c = KeyCode::named(name)) return c;
  // Only the character after "keypad" counts ("keypad12" is keypad 1).
  if (name.size() >= 7 && name.compare(0, 6, "keypad") == 0 &&
      std::isdigit(static_cast<unsigned char>(name[6])))
    return KeyCode::Keypad0 + (name[6] - '0');
  // A leading decimal integer that is a single digit 0..9.
  std::size_t i = 0;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  if (i > 0) {
    // "10" is not a digit; leading zeros ("07") still read as 7.
    unsigned long v = 0;
    for (std::size_t j = 0; j < i; ++j) {
      v = v * 10 + (name[j] - '0');
      if (v > 9) return 0;
    }
    return KeyCode::Digit0 + static_cast<unsigned>(v);
  }
  return 0;
}
