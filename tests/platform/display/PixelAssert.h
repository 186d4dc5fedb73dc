#pragma once
// Pixel comparisons with a per-channel tolerance, printing colours in hex.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kvtest {

inline std::string hex(std::uint32_t argb) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", argb);
  return buf;
}

// Every channel of actual within tolerance of expected (0xAARRGGBB).
inline ::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected,
                                             int tolerance = 3) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = int((actual >> shift) & 0xff), e = int((expected >> shift) & 0xff);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure()
             << hex(actual) << " is not within " << tolerance << " of " << hex(expected);
  }
  return ::testing::AssertionSuccess();
}

inline int red(std::uint32_t argb) {
  return int((argb >> 16) & 0xff);
}
inline int green(std::uint32_t argb) {
  return int((argb >> 8) & 0xff);
}
inline int blue(std::uint32_t argb) {
  return int(argb & 0xff);
}

}  // namespace kvtest
