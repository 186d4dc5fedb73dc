#pragma once
// Stored values and the rotate command, for the Transcriber's classes. Reads and writes
// the same store, in the same encoding, as the device services (::UtilsAir).

#include <string>

namespace utils {

class UtilsAir {
 public:
  static std::string getStoredValue(const std::string& key);
  static void setStoredValue(const std::string& key, const std::string& value);

  // Turns the stage to the other landscape orientation: rotated left first (from upright
  // or anything else), then right, left, … Remembered in lastOrientation.
  static void orientationChange();
  // The orientation last requested in this run ("" until the first orientationChange()).
  static std::string& lastOrientation();
};

}  // namespace utils
