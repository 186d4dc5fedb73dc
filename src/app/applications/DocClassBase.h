#pragma once
// The base of a tool's own root that puts itself on the stage, above the hub. instance is
// the most recently made one; the tool's screen listens on it for KVEvent::RESIZE.
// globals is an open record of named values shared inside a tool.

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/Container.h"

namespace platform {
class Event;
class Stage;
}  // namespace platform

class DocClassBase : public platform::Container {
 public:
  static inline DocClassBase* instance = nullptr;
  static inline nlohmann::json globals = nlohmann::json::object();

  // Becomes instance. With a stage: adds itself to the stage's top, sets the stage up
  // like the hub does and follows its size changes with resize().
  explicit DocClassBase(platform::Stage* stage = nullptr);
  ~DocClassBase() override;

  // The stage given at construction (null when none was).
  platform::Stage* stage() const { return stage_; }

  // Raises KVEvent::RESIZE on the root.
  virtual void resize(platform::Event* e = nullptr);

  // Stops following the stage, stops being instance and leaves its parent. Subclasses
  // destroy what they made first, then call it.
  virtual void destroy();

 private:
  platform::Stage* stage_;
  std::vector<platform::Subscription> baseSubs_;
};
