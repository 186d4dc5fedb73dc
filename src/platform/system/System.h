#pragma once
// Small device services and the headless switch.
//
// In headless mode (tests, benchmarks, the --headless program) the services that would
// reach outside the process (browser, file picker, system clipboard) record what they were
// asked and answer what the test tells them, and start no process.

#include <string>

namespace platform {

class System {
 public:
  static void setHeadless(bool headless);
  static bool headless();

  // The operating system's description: name and release ("Linux 6.1.0-13-amd64").
  static std::string osName();
  // The program's version (the CMake project version).
  static std::string appVersion();

  // Keeps the screen from blanking while on. Applied to the window when SDL's video is up
  // (the backend calls applyKeepAwake() once its window exists).
  static void setKeepAwake(bool on);
  static bool keepAwake();
  static void applyKeepAwake();

  // Hands freed memory back to the system (the app asks after dropping big buffers).
  static void collectMemory();
};

}  // namespace platform
