/*
 * Hands out a limited number of running slots under one mutex: Turn's constructor blocks in enter
 * until it is granted or refused, and its destructor passes a granted slot on through leave.
 */
#include "server/HashingQueue.h"

#include <algorithm>

namespace kvserver {

// At least one slot, since with none every caller would wait for a leave that never comes.
HashingQueue::HashingQueue(size_t running, size_t waiting)
    : maxRunning_(std::max<size_t>(running, 1)), maxWaiting_(waiting) {}

size_t HashingQueue::waiting() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

bool HashingQueue::enter(bool urgent) {
  std::unique_lock lock(mutex_);
  if (running_ < maxRunning_ && waiting_.empty()) {
    ++running_;
    return true;
  }
  if (waiting_.size() >= maxWaiting_) {
    if (!urgent) return false;
    const auto last = std::find_if(waiting_.rbegin(), waiting_.rend(),
                                   [](const Waiter* w) { return !w->urgent; });
    if (last == waiting_.rend()) return false;
    (*last)->bumped = true;
    waiting_.erase(std::next(last).base());
    changed_.notify_all();
  }
  // Lives on this thread's stack while the list points to it, so whoever sets granted or bumped
  // must also unlink it before releasing the lock.
  Waiter me{urgent};
  const auto at = urgent ? std::find_if(waiting_.begin(), waiting_.end(),
                                        [](const Waiter* w) { return !w->urgent; })
                         : waiting_.end();
  waiting_.insert(at, &me);
  changed_.wait(lock, [&] { return me.granted || me.bumped; });
  return me.granted;
}

void HashingQueue::leave() {
  std::lock_guard lock(mutex_);
  --running_;
  if (!waiting_.empty() && running_ < maxRunning_) {
    waiting_.front()->granted = true;
    waiting_.pop_front();
    ++running_;
    changed_.notify_all();
  }
}

HashingQueue::Turn::Turn(HashingQueue& queue, bool urgent)
    : queue_(queue), granted_(queue.enter(urgent)) {}

HashingQueue::Turn::~Turn() {
  if (granted_) queue_.leave();
}

}  // namespace kvserver
