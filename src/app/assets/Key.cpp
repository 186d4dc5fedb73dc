#include "assets/Key.h"

#include <cctype>

#include "assets/KeyEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {
Ref<Key>& holder() {
  static Ref<Key> k;
  return k;
}
}  // namespace

Key& Key::instance() {
  auto& h = holder();
  if (!h) h = Ref<Key>::adopt(new Key());
  return *h;
}

bool Key::initialized() { return holder() && holder()->attached_; }

void Key::shutdown() {
  auto& h = holder();
  if (h) h->subs_.clear();
  h = nullptr;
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
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return 65 + (name[0] - 'a');
  static const struct {
    const char* name;
    unsigned code;
  } table[] = {{"shift", 16}, {"space", 32},   {"up", 38},     {"down", 40},  {"left", 37},
               {"right", 39}, {"backspace", 8}, {"delete", 46}, {"insert", 45}, {"enter", 13},
               {"-", 189},    {"_", 189},      {"=", 187},     {"+", 187},    {"[", 219},
               {"]", 221},    {"\\", 220},     {";", 186},     {":", 186},    {"\"", 222},
               {"'", 222},    {",", 188},      {"<", 188},     {".", 190},    {">", 190},
               {"/", 191},    {"?", 191}};
  for (auto& row : table)
    if (name == row.name) return row.code;
  if (name.size() >= 7 && name.compare(0, 6, "keypad") == 0 && std::isdigit(static_cast<unsigned char>(name[6])))
    return 96 + (name[6] - '0');
  // A leading decimal integer that is a single digit 0..9.
  std::size_t i = 0;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  if (i > 0) {
    std::string digits = name.substr(0, i);
    // "10" is not a digit; leading zeros ("07") still read as 7.
    unsigned long v = 0;
    for (char ch : digits) {
      v = v * 10 + (ch - '0');
      if (v > 9) return 0;
    }
    return 48 + static_cast<unsigned>(v);
  }
  return 0;
}
