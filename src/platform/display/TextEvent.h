/*
 * Pairs a fixed event type with its own string, moved in from the by-value argument.
 */
#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform {

class TextEvent : public Event {
 public:
  static constexpr const char* TEXT_INPUT = "textInput";
  explicit TextEvent(std::string text) : Event(TEXT_INPUT, true), text(std::move(text)) {}
  std::string text;  // UTF-8
};

}  // namespace platform
