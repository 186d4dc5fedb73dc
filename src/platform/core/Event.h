#pragma once
// The base event. Types are texts; the runtime's own types are the constants below, and
// every class that raises events of its own keeps the constants for them.

#include <string>

namespace platform {

class EventDispatcher;

class Event {
 public:
  // Runtime event types.
  static constexpr const char* ENTER_FRAME = "enterFrame";  // the per-frame tick
  static constexpr const char* RESIZE = "resize";           // stage size changed
  static constexpr const char* ADDED = "added";
  static constexpr const char* REMOVED = "removed";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* DEACTIVATE = "deactivate";  // the window lost focus
  static constexpr const char* CHANGE = "change";          // text of an input field, stepper value
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* CANCEL = "cancel";
  static constexpr const char* OPEN = "open";
  static constexpr const char* SCROLL = "scroll";
  static constexpr const char* FULLSCREEN = "fullScreen";
  static constexpr const char* SOUND_COMPLETE = "soundComplete";
  static constexpr const char* EXITING = "exiting";  // the stage is about to close

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }

  // The object the event was raised on, and the one whose listeners run now.
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }

  void stopPropagation() { stopped_ = true; }
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  void preventDefault() {
    if (cancelable_) prevented_ = true;
  }
  bool isDefaultPrevented() const { return prevented_; }
  bool propagationStopped() const { return stopped_; }
  bool immediatePropagationStopped() const { return stoppedNow_; }

  // Used by dispatchers.
  void setTarget(EventDispatcher* t) { target_ = t; }
  void setCurrentTarget(EventDispatcher* t) { currentTarget_ = t; }

 private:
  std::string type_;
  bool bubbles_;
  bool cancelable_;
  bool stopped_ = false;
  bool stoppedNow_ = false;
  bool prevented_ = false;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
};

}  // namespace platform

