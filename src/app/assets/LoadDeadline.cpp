/*
 * Projects a load's duration from its average pace since the start, and words the result for
 * display.
 */
#include "assets/LoadDeadline.h"

#include <cmath>

namespace assets {

std::optional<double> LoadDeadline::msLeft(double nowMs, double got, double total) const {
  const double elapsed = nowMs - startMs_;
  if (elapsed < kEstimateAfterMs || got <= 0 || total <= got) return std::nullopt;
  // At 5000 ms with 1000000 of 3000000 bytes, the pace is 200 bytes a ms, leaving 10000 ms.
  return (total - got) / (got / elapsed);
}

std::optional<std::string> LoadDeadline::giveUp(double nowMs, double got, double total) const {
  const double elapsed = nowMs - startMs_;
  if (elapsed < kJudgeAfterMs) return std::nullopt;
  const auto left = msLeft(nowMs, got, total);
  // An unknown estimate never ends a load.
  if (!left || elapsed + *left <= kLongestMs) return std::nullopt;
  return "the server sends only " + std::to_string(std::llround(got / elapsed * 1000)) +
         " bytes a second; given up after " + std::to_string(std::llround(elapsed / 1000)) + " s";
}

std::string LoadDeadline::leftText(double ms) {
  // Rounded to whole seconds first: 65400 ms gives 65, shown as 1:05.
  const long long s = std::llround(ms / 1000);
  return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60) + " left";
}

}  // namespace assets
