#pragma once
// The in-app debug console. Every diagnostic line of the app goes through doTrace().
//
// For now the console keeps the lines (newest first, 10000 characters at most) and writes
// each one to the developer log; the floating window that shows them comes later and
// keeps this interface.

#include <string>

#include "platform/display/Container.h"

class Tracer : public platform::Container {
 public:
  static constexpr std::size_t kMaxText = 10000;

  // The console, made hidden on first use.
  static Tracer& instance();
  // Forgets the console (between tests).
  static void resetForTests();

  // Writes the line to the developer log and, unless paused, on top of the log text.
  // Never fails.
  void doTrace(const std::string& line);
  void show();
  void unhide();
  void hide();

  bool isPaused = false;
  // What the console shows: newest line first.
  const std::string& logText() const { return logText_; }
  void clear() { logText_.clear(); }

 private:
  Tracer();
  std::string logText_;
};
