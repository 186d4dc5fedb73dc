#pragma once

#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>

namespace kvserver {

// Turns at the password hash (Argon2id, 64 MiB and about 0.1 s each): a few run at once, a few
// more wait, and the rest are refused at once, so a flood of logins costs bounded memory and time
// and never ties up the threads that serve everything else. Waiting turns marked urgent (a client
// with no recent failures) go before the others, and when the queue is full take the place of the
// last of them, so guessing clients cannot keep a real user out.
class HashingQueue {
 public:
  HashingQueue(size_t running, size_t waiting);
  size_t waiting();

  // Holds a turn while it lives; `granted()` is false when the queue had no place for it.
  class Turn {
   public:
    Turn(HashingQueue& queue, bool urgent);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    bool granted() const { return granted_; }

   private:
    HashingQueue& queue_;
    bool granted_ = false;
  };

 private:
  struct Waiter {
    bool urgent = false;
    bool granted = false;
    bool bumped = false;
  };
  bool enter(bool urgent);
  void leave();

  const size_t maxRunning_;
  const size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t running_ = 0;
  std::list<Waiter*> waiting_;  // in the order they get their turns
};

}  // namespace kvserver
