#pragma once
// The single app thread's loop. A backend drives it; each turn runs, in order:
//   1. backend events (pointer, keys, text, window)            — the backend
//   2. due timers and delayed calls                            — runDueTasks()
//   3. completions posted by worker threads                    — runPosted()
//   4. service pumps (network progress, file picker answers)   — runServicePumps()
//   5. when a frame is due: the frame tick, then audio pumps    — runFrame()
//   6. render when something changed                           — the backend
// Worker threads only ever call post(), beginWork() and endWork().

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RealClock.h"

namespace platform {

class AppLoop {
 public:
  static AppLoop& instance();

  static constexpr double kFrameRate = 60.0;
  static constexpr double kFrameMs = 1000.0 / kFrameRate;

  void setClock(Clock* clock);  // not owned; null restores a real clock
  double now() const;           // ms

  // Tasks at a time on the loop's clock (app thread only). Ids are never reused.
  using TaskId = std::uint64_t;
  TaskId schedule(double atMs, std::function<void()> fn);
  void cancel(TaskId id);
  double nextDue() const;  // +infinity when nothing is scheduled
  void runDueTasks();

  // Any thread: run fn on the app thread at the next turn.
  void post(std::function<void()> fn);
  void runPosted();
  bool hasPosted() const;
  // Called (from the posting thread) after each post, so a backend sleeping in its event
  // wait wakes up at once. Null: none.
  void setWakeHook(std::function<void()> hook);
  // Any thread: work in flight off the app thread (decoding, encoding, picker). Tests wait
  // for it to reach zero.
  void beginWork() { pendingWork_.fetch_add(1); }
  void endWork() { pendingWork_.fetch_sub(1); }
  int pendingWork() const { return pendingWork_.load(); }

  // Per-turn and per-frame hooks for services. Removing is safe from inside a pump.
  using PumpId = std::uint64_t;
  PumpId addServicePump(std::function<void()> fn);
  PumpId addAudioPump(std::function<void()> fn);
  void removePump(PumpId id);
  void runServicePumps();
  bool hasServicePumps() const;

  // The frame tick to every subscriber, then the audio pumps.
  void runFrame();
  std::uint64_t frameCount() const { return frames_; }

  // Runs steps 2–4 once.
  void runServices();

  // Set by the backend; the program leaves its loop when it is true.
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  // Takes a quit request back (the program decided to go on).
  void cancelQuit() { quit_ = false; }

 private:
  friend class Runtime;
  AppLoop();
  Clock* clock_ = nullptr;
  RealClock realClock_;
  std::multimap<std::pair<double, TaskId>, std::function<void()>> tasks_;
  std::map<TaskId, double> taskTimes_;
  TaskId nextId_ = 1;
  mutable std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  std::function<void()> wake_;
  std::atomic<int> pendingWork_{0};
  struct Pump {
    PumpId id;
    bool audio;
    std::function<void()> fn;
    bool active = true;
  };
  std::vector<std::shared_ptr<Pump>> pumps_;
  PumpId nextPump_ = 1;
  std::uint64_t frames_ = 0;
  bool quit_ = false;
  void runPumps(bool audio);
};

}  // namespace platform
