#pragma once
// How long a load may take, judged by its pace: once kJudgeAfterMs have passed, a load
// whose bytes so far say it would need more than kLongestMs in all is given up (a server
// that trickles a few bytes a second would otherwise never end, as long as it sends more
// than the network's stall rule asks). Also gives the time left for showing.

#include <optional>
#include <string>

namespace assets {

class LoadDeadline {
 public:
  static constexpr double kEstimateAfterMs = 3000;
  static constexpr double kJudgeAfterMs = 20000;
  static constexpr double kLongestMs = 600000;

  explicit LoadDeadline(double startMs = 0) : startMs_(startMs) {}
  void restart(double startMs) { startMs_ = startMs; }

  // The time left at this pace, once it can be told (bytes known, some arrived).
  std::optional<double> msLeft(double nowMs, double got, double total) const;
  // Why the load should be given up now, or nothing while it may go on.
  std::optional<std::string> giveUp(double nowMs, double got, double total) const;
  // "2:40 left".
  static std::string leftText(double ms);

 private:
  double startMs_;
};

}  // namespace assets
