/*
 * Runs jobs on threads of their own and keeps the thread objects in a per-runtime registry until
 * they are joined. The app loop counts a job from beginWork(), before its thread starts, to
 * endWork(), the thread's last step. The done flag lets the next run() join finished threads,
 * while joinAll() raises stopping_ and joins the rest one by one.
 */
#include "platform/core/Workers.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/AppLoop.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {

struct Job {
  std::thread thread;
  std::atomic<bool> done{false};
};

class Registry {
 public:
  Registry() {
    // The loop must outlive the registry: its destructor joins threads that still post.
    AppLoop::instance();
  }
  ~Registry() { joinAll(); }

  void run(std::function<void()> fn) {
    reapFinished();
    auto job = std::make_shared<Job>();
    AppLoop::instance().beginWork();
    std::lock_guard<std::mutex> lock(mutex_);
    // Listing the job and starting its thread share one lock, so joinAll() cannot take a job whose
    // thread is not yet joinable. The thread may use a raw pointer because the list, or whoever
    // joins, holds the job until the join is over.
    jobs_.push_back(job);
    job->thread = std::thread([fn = std::move(fn), job = job.get()]() mutable {
      fn();
      fn = nullptr;  // free captures before the loop sees the work as finished
      job->done = true;
      AppLoop::instance().endWork();
    });
  }

  void joinAll() {
    stopping_ = true;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (jobs_.empty()) break;
        job = jobs_.front();
        jobs_.pop_front();
      }
      // Joined outside the lock, since a job that is still running may call run(), which needs the
      // mutex. The loop then picks up that new job too.
      if (job->thread.joinable()) job->thread.join();
    }
    stopping_ = false;
  }

  int running() {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (auto& j : jobs_)
      if (!j->done) ++n;
    return n;
  }

  std::atomic<bool> stopping_{false};

 private:
  void reapFinished() {
    // Finished jobs move to a local list so that the joins, too, happen without the lock.
    std::list<std::shared_ptr<Job>> finished;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = jobs_.begin(); it != jobs_.end();) {
        if ((*it)->done) {
          finished.push_back(*it);
          it = jobs_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& j : finished)
      if (j->thread.joinable()) j->thread.join();
  }

  std::mutex mutex_;
  std::list<std::shared_ptr<Job>> jobs_;
};

Registry& registry() { return Runtime::current().get<Registry>(); }

}  // namespace

void Workers::run(std::function<void()> job) {
  registry().run(std::move(job));
}
bool Workers::stopping() {
  return registry().stopping_.load();
}
void Workers::joinAll() {
  registry().joinAll();
}
int Workers::runningCount() {
  return registry().running();
}

}  // namespace platform
