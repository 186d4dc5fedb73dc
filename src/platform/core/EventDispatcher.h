#pragma once
// Listeners by event type, called at once in subscription order.
//
// During a dispatch: a listener added is not called by that dispatch; one removed before
// its turn is not called. The dispatcher keeps itself alive until the dispatch returns,
// so a listener may destroy the target (the remaining listeners of a destroyed display
// object are skipped).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/ListenerEntry.h"
#include "platform/core/RefCounted.h"
#include "platform/core/Subscription.h"

namespace platform {

class EventDispatcher : public RefCounted {
 public:
  EventDispatcher();
  ~EventDispatcher() override;

  // Subscribes fn to events of this type raised on this object.
  [[nodiscard]] Subscription on(const std::string& type, Listener fn);

  // Typed convenience: the handler receives the event as E& (it must be of that class).
  template <class E>
  [[nodiscard]] Subscription on(const std::string& type, std::function<void(E&)> fn) {
    return on(type, Listener([f = std::move(fn)](Event& e) { f(static_cast<E&>(e)); }));
  }

  // Raises e on this object. Returns false when a listener prevented its default.
  virtual bool dispatchEvent(Event& e);
  bool dispatchEvent(Event&& e) { return dispatchEvent(e); }
  // Convenience: raises a plain Event of this type.
  bool dispatch(const std::string& type);

  bool hasEventListener(const std::string& type) const;
  void removeAllListeners();

  // True once the object's explicit end of life ran (display objects set it); a dispatch
  // stops calling listeners of a dispatcher that has been disposed.
  bool disposed() const { return disposed_; }

 protected:
  // Calls this object's own listeners for e (no bubbling).
  void notifyListeners(Event& e);
  void markDisposed() { disposed_ = true; }

 private:
  friend class Subscription;
  friend class FrameTicker;
  std::vector<std::shared_ptr<ListenerEntry>> entries_;
  int dispatchDepth_ = 0;
  bool disposed_ = false;
  void compact();
};

}  // namespace platform
