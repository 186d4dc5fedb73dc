#pragma once
// App-wide limits for HTTP transfers, read when a request starts (changing them does not
// touch transfers already running).
//
// libcurl never gives up on its own, so the stall rule is what ends a server that accepts
// and then says nothing, or trickles a few bytes now and then: a transfer that moves fewer
// than lowSpeedBytesPerSec for stallTimeoutSec seconds fails.

#include <cstdint>

namespace platform {

struct HttpSettings {
  static constexpr int kMaxRedirects = 5;

  long connectTimeoutMs = 15000;
  long stallTimeoutSec = 30;
  long lowSpeedBytesPerSec = 64;
  // 0: no overall limit (a long song on a slow line is fine as long as it moves).
  long totalTimeoutMs = 0;
  // Larger answers are cut off as a failure.
  std::uint64_t maxResponseBytes = 256ull * 1024 * 1024;

  // The settings every new request uses: the current runtime's, the defaults in a fresh one.
  static HttpSettings& app();
};

}  // namespace platform
