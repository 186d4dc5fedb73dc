#include "objects/Tracer.h"

#include "platform/core/Log.h"

using namespace platform;

namespace {
Ref<Tracer>& holder() {
  static Ref<Tracer> t;
  return t;
}
}  // namespace

Tracer::Tracer() {
  setVisible(false);
}

Tracer& Tracer::instance() {
  auto& h = holder();
  if (!h) h = Ref<Tracer>::adopt(new Tracer());
  return *h;
}

void Tracer::resetForTests() {
  auto& h = holder();
  if (h && h->parent()) h->parent()->removeChild(h.get());
  h = nullptr;
}

void Tracer::doTrace(const std::string& line) {
  Log::info(line);
  if (isPaused) return;
  std::string text = line + "\n" + logText_;
  // The oldest text goes first, even in the middle of a line.
  if (text.size() > kMaxText) {
    std::size_t cut = kMaxText;
    // Never in the middle of a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
    text.resize(cut);
  }
  logText_ = std::move(text);
  if (parent()) parent()->setChildIndex(this, parent()->numChildren() - 1);
}

void Tracer::show() {
  setVisible(true);
}
void Tracer::unhide() {
  setVisible(true);
}
void Tracer::hide() {
  setVisible(false);
}
