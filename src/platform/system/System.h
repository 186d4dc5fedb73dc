#pragma once
// Small device services: the system's name, the program's version, keeping the screen
// awake and handing memory back.

#include <string>

namespace platform {

class System {
 public:
  // The operating system's description: name and release ("Linux 6.1.0-13-amd64").
  static std::string osName();
  // The program's version (the CMake project version).
  static std::string appVersion();

  // Keeps the screen from blanking while on. The wish is kept for the run and handed to
  // the device services (a backend that starts later applies it when its window opens).
  static void setKeepAwake(bool on);
  static bool keepAwake();

  // Hands freed memory back to the system (the app asks after dropping big buffers).
  static void collectMemory();
};

}  // namespace platform
