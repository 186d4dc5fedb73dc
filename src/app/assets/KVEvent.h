/*
 * Lets a sender pass a text along with an event type, as Preloader and Permissions do to give the
 * reason for an error. Listeners subscribe by the type string and read the message from the event.
 */
#pragma once
// The app's own event: a type from the fixed table and a message.

#include <string>

#include "platform/core/Event.h"

class KVEvent : public platform::Event {
 public:
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* ERROR = "error";
  static constexpr const char* CANCEL = "cancel";
  static constexpr const char* PROGRESS = "progress";
  static constexpr const char* CLICK = "kv_click";
  static constexpr const char* DOUBLE_CLICK = "kv_double_click";
  static constexpr const char* HOLD = "hold";
  static constexpr const char* RESIZE = "kv_resize";
  static constexpr const char* CHANGE = "kv_change";
  static constexpr const char* OPEN = "open";
  static constexpr const char* CLOSE = "close";
  static constexpr const char* LOAD_COMPLETE = "load_complete";
  static constexpr const char* UPDATE = "update";
  static constexpr const char* GRANTED = "granted";

  explicit KVEvent(std::string type, bool bubbles = false, bool cancelable = false)
      : platform::Event(std::move(type), bubbles, cancelable) {}
  // Pass msg as a std::string: a bare literal converts to bool first and would select the
  // constructor above.
  KVEvent(std::string type, std::string msg) : platform::Event(std::move(type)), message(std::move(msg)) {}

  std::string message;
};
