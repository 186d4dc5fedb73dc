#pragma once
// Delivers the per-frame tick ("enterFrame") to every object that subscribed to it,
// whether it is on the stage or not, in subscription order.

#include <memory>
#include <vector>

namespace platform {

struct ListenerEntry;

class FrameTicker {
 public:
  static FrameTicker& instance();
  void add(const std::shared_ptr<ListenerEntry>& entry);
  // Raises one tick. Called by the loop once per frame.
  void tick();
  std::size_t subscriberCount() const;

 private:
  std::vector<std::weak_ptr<ListenerEntry>> entries_;
};

}  // namespace platform
