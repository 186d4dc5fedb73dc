#pragma once

#include "platform/core/Event.h"

namespace platform {

// How far a transfer, decoding or encoding has got: "progress" with loaded and total.
class ProgressEvent : public Event {
 public:
  static constexpr const char* PROGRESS = "progress";
  ProgressEvent(std::string type, double loaded, double total)
      : Event(std::move(type)), bytesLoaded(loaded), bytesTotal(total) {}
  double bytesLoaded;
  double bytesTotal;
};

}  // namespace platform
