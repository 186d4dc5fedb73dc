/*
 * Calls enterFrame listeners directly from one list of weak entries, so being listed here keeps
 * neither a listener nor its owner alive. Each tick first prunes dead entries, then walks a copy
 * of the list, so a listener added during a tick waits for the next one.
 */
#include "platform/core/FrameTicker.h"

#include <algorithm>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Runtime.h"
#include "platform/core/Ref.h"

namespace platform {

FrameTicker& FrameTicker::instance() { return Runtime::current().get<FrameTicker>(); }

void FrameTicker::add(const std::shared_ptr<ListenerEntry>& entry) { entries_.push_back(entry); }

std::size_t FrameTicker::subscriberCount() const {
  return std::count_if(entries_.begin(), entries_.end(), [](const auto& w) {
    auto e = w.lock();
    return e && e->active && e->owner;
  });
}

void FrameTicker::tick() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const auto& w) {
                                  auto e = w.lock();
                                  return !e || !e->active || !e->owner;
                                }),
                 entries_.end());
  auto snapshot = entries_;
  for (auto& w : snapshot) {
    auto entry = w.lock();
    if (!entry || !entry->active || !entry->owner) continue;
    // Holds the owner through the call, since the listener may drop the last other reference to
    // it.
    Ref<EventDispatcher> owner(entry->owner);
    if (owner->disposed()) continue;
    // A fresh event for each listener, so stopping propagation in one does not affect the next.
    Event e(Event::ENTER_FRAME);
    e.setTarget(owner.get());
    e.setCurrentTarget(owner.get());
    Listener fn = entry->fn;
    if (fn) fn(e);
  }
}

}  // namespace platform
