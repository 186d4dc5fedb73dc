/*
 * Keeps the app thread's work in three queues: timed tasks, posted callbacks and pumps.
 * runServices runs the due tasks first, then the posted callbacks, then the service pumps, while
 * runFrame ticks the frame listeners before the audio pumps. The mutex covers just the posted
 * queue and the wake hook, so tasks and pumps must be touched from the app thread alone.
 */
#include "platform/core/AppLoop.h"

#include <algorithm>

#include "platform/core/FrameTicker.h"
#include "platform/core/Runtime.h"

namespace platform {

AppLoop& AppLoop::instance() { return Runtime::current().get<AppLoop>(); }

AppLoop::AppLoop() = default;

void AppLoop::setClock(Clock* clock) { clock_ = clock; }
double AppLoop::now() const { return clock_ ? clock_->nowMs() : realClock_.nowMs(); }

// The key pairs the time with the id, so of two tasks due at 100 with ids 4 and 5, 4 runs first.
// taskTimes_ lets cancel rebuild that key from the id alone.
AppLoop::TaskId AppLoop::schedule(double atMs, std::function<void()> fn) {
  TaskId id = nextId_++;
  tasks_.emplace(std::make_pair(atMs, id), std::move(fn));
  taskTimes_[id] = atMs;
  return id;
}

void AppLoop::cancel(TaskId id) {
  auto it = taskTimes_.find(id);
  // An id that already ran or was cancelled is gone from this map, so cancelling it again does
  // nothing.
  if (it == taskTimes_.end()) return;
  tasks_.erase(std::make_pair(it->second, id));
  taskTimes_.erase(it);
}

double AppLoop::nextDue() const {
  return tasks_.empty() ? std::numeric_limits<double>::infinity() : tasks_.begin()->first.first;
}

void AppLoop::runDueTasks() {
  double t = now();
  // Tasks scheduled while running (a repeating timer's next tick) wait for a later turn
  // unless already due; the order is by time, then by scheduling order.
  while (!tasks_.empty() && tasks_.begin()->first.first <= t) {
    // The task leaves both maps before it runs, so it may schedule or cancel freely, even its own
    // id.
    auto it = tasks_.begin();
    TaskId id = it->first.second;
    auto fn = std::move(it->second);
    tasks_.erase(it);
    taskTimes_.erase(id);
    if (fn) fn();
  }
}

void AppLoop::post(std::function<void()> fn) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.push_back(std::move(fn));
    wake = wake_;
  }
  // Called once the lock is released, so the hook may call back into the loop without deadlock.
  if (wake) wake();
}

void AppLoop::setWakeHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(postMutex_);
  wake_ = std::move(hook);
}

bool AppLoop::hasPosted() const {
  std::lock_guard<std::mutex> lock(postMutex_);
  return !posted_.empty();
}

void AppLoop::runPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(postMutex_);
    // Swapping keeps the lock short and lets callbacks post again; what they post waits for the
    // next call.
    batch.swap(posted_);
  }
  for (auto& fn : batch)
    if (fn) fn();
}

AppLoop::PumpId AppLoop::addServicePump(std::function<void()> fn) {
  auto p = std::make_shared<Pump>(Pump{nextPump_++, false, std::move(fn)});
  pumps_.push_back(p);
  return p->id;
}

AppLoop::PumpId AppLoop::addAudioPump(std::function<void()> fn) {
  auto p = std::make_shared<Pump>(Pump{nextPump_++, true, std::move(fn)});
  pumps_.push_back(p);
  return p->id;
}

// Marks the pump without erasing it, because a pump may call this while runPumps is working; the
// sweep at the end of runPumps erases it.
void AppLoop::removePump(PumpId id) {
  for (auto& p : pumps_)
    if (p->id == id) p->active = false;
}

bool AppLoop::hasServicePumps() const {
  return std::any_of(pumps_.begin(), pumps_.end(),
                     [](const auto& p) { return p->active && !p->audio; });
}

void AppLoop::runPumps(bool audio) {
  auto snapshot = pumps_;
  for (auto& p : snapshot)
    if (p->active && p->audio == audio) p->fn();
  pumps_.erase(std::remove_if(pumps_.begin(), pumps_.end(), [](const auto& p) { return !p->active; }),
               pumps_.end());
}

void AppLoop::runServicePumps() { runPumps(false); }

void AppLoop::runServices() {
  runDueTasks();
  runPosted();
  runServicePumps();
}

void AppLoop::runFrame() {
  ++frames_;
  FrameTicker::instance().tick();
  runPumps(true);
}


}  // namespace platform
