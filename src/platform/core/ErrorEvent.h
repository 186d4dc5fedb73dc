#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

// A failure with a message and, where there is one, a code (an HTTP status, …).
class ErrorEvent : public Event {
 public:
  static constexpr const char* ERROR = "error";
  explicit ErrorEvent(std::string message, int code = 0, std::string type = ERROR)
      : Event(std::move(type)), text(std::move(message)), errorCode(code) {}
  std::string text;
  int errorCode;
};

}  // namespace platform
