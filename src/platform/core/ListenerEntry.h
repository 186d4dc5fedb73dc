#pragma once
// One listener registration as the dispatcher keeps it; a Subscription points at it.

#include <functional>
#include <string>

#include "platform/core/Event.h"

namespace platform {

class EventDispatcher;
using Listener = std::function<void(Event&)>;

struct ListenerEntry {
  std::string type;
  Listener fn;
  bool active = true;
  EventDispatcher* owner = nullptr;  // cleared when the dispatcher goes away
};

}  // namespace platform
