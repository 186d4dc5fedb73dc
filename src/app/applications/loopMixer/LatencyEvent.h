#pragma once
// The outcome of a latency measurement, raised by LatencyMeter: on "complete" the round
// trip and how sure the meter is of it; on "error" the reason in message, with whatever
// was measured before the meter gave up (no bursts when it never got to listen).

#include <string>
#include <utility>
#include <vector>

#include "assets/KVEvent.h"

namespace loopMixer {

class LatencyEvent : public KVEvent {
 public:
  LatencyEvent(std::string type, std::string message)
      : KVEvent(std::move(type), std::move(message)) {}

  // Output to input, in whole milliseconds: the median of the bursts.
  int roundTripMs = 0;
  // The median normalised correlation peak of the bursts, 0..1.
  double confidence = 0;
  // How far apart the middle three bursts' round trips lie, in ms.
  double spreadMs = 0;
  // Each burst's round trip in ms, in the order played.
  std::vector<double> burstMs;
};

}  // namespace loopMixer
