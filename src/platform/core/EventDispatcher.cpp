/*
 * Stores listeners as shared entries and calls the matching ones for an event. Subscriptions hold
 * the same entries, so ending one just switches its entry off, and the dispatcher sweeps dead
 * entries out later, when no dispatch is running. Frame listeners are also handed to FrameTicker,
 * which calls them without going through dispatchEvent.
 */
#include "platform/core/EventDispatcher.h"

#include <algorithm>

#include "platform/core/FrameTicker.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace platform {

void Subscription::reset() {
  if (!entry_) return;
  entry_->active = false;
  entry_->fn = nullptr;  // drop captures now
  entry_.reset();
}

bool Subscription::active() const { return entry_ && entry_->active && entry_->owner; }

EventDispatcher::EventDispatcher() = default;

// Subscriptions may outlive the dispatcher and still hold these entries; clearing the owner makes
// their active() false and keeps the frame tick from reaching a freed object.
EventDispatcher::~EventDispatcher() {
  for (auto& e : entries_) {
    e->owner = nullptr;
    e->active = false;
    e->fn = nullptr;
  }
}

Subscription EventDispatcher::on(const std::string& type, Listener fn) {
  auto entry = std::make_shared<ListenerEntry>();
  entry->type = type;
  entry->fn = std::move(fn);
  entry->owner = this;
  // Sweeping here keeps repeated subscribing and unsubscribing from growing the list when no event
  // is ever raised.
  if (dispatchDepth_ == 0) compact();
  entries_.push_back(entry);
  if (type == Event::ENTER_FRAME) FrameTicker::instance().add(entry);
  return Subscription(entry);
}

void EventDispatcher::compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const auto& e) { return !e->active; }),
                 entries_.end());
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return e->active && e->type == type; });
}

void EventDispatcher::removeAllListeners() {
  for (auto& e : entries_) {
    e->active = false;
    e->fn = nullptr;
  }
  if (dispatchDepth_ == 0) entries_.clear();
}

void EventDispatcher::notifyListeners(Event& e) {
  if (entries_.empty()) return;
  // Snapshot: listeners added now are not called by this dispatch.
  std::vector<std::shared_ptr<ListenerEntry>> snapshot;
  snapshot.reserve(entries_.size());
  for (auto& entry : entries_)
    if (entry->active && entry->type == e.type()) snapshot.push_back(entry);
  if (snapshot.empty()) return;
  e.setCurrentTarget(this);
  ++dispatchDepth_;
  for (auto& entry : snapshot) {
    // Checked again for each entry, since an earlier listener may have ended this subscription or
    // disposed the object.
    if (!entry->active || disposed_) continue;
    // Copy the function: the listener may unsubscribe itself while it runs.
    Listener fn = entry->fn;
    if (fn) fn(e);
    if (e.immediatePropagationStopped()) break;
  }
  // Dispatches can nest when a listener raises another event on this object; the outermost one,
  // back at depth zero, does the sweep.
  --dispatchDepth_;
  if (dispatchDepth_ == 0) compact();
}

bool EventDispatcher::dispatchEvent(Event& e) {
  // Stay alive until the dispatch returns.
  Ref<EventDispatcher> keep(this);
  e.setTarget(this);
  notifyListeners(e);
  // The result is false only for a cancelable event, because preventDefault ignores the others.
  return !e.isDefaultPrevented();
}

bool EventDispatcher::dispatch(const std::string& type) {
  Event e(type);
  return dispatchEvent(e);
}

}  // namespace platform
