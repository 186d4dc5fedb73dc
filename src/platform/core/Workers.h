#pragma once
// Threads for slow jobs (decoding, encoding, waiting for a chooser). Each job runs on a
// thread of its own and counts as work in flight on the app loop until it returns, so a
// job must post its last result before it ends. Jobs never touch app objects: they post.
//
// Every thread is joined: finished ones when the next job starts, the rest by joinAll()
// or when the runtime ends (jobs look at stopping() and give up quickly).

#include <functional>

namespace platform {

class Workers {
  // Static only: the threads belong to the current runtime.
 public:
  static void run(std::function<void()> job);
  // True while joinAll() waits: long waits inside jobs should end.
  static bool stopping();
  // Waits until every job has returned.
  static void joinAll();
  static int runningCount();
};

}  // namespace platform
