#pragma once
// The app's class-wide values (the roots, the scale the hub measured, a tool's globals)
// belong to one run of the runtime: this runtime slot, made when a root is built, puts
// them back to their first values when the runtime ends, so the next runtime (the next
// test) starts the app from nothing.

namespace platform {
class Runtime;
}  // namespace platform

class AppLifetime {
 public:
  // Makes the slot in the current runtime (the first call; later ones find it).
  static void begin();

  AppLifetime(const AppLifetime&) = delete;
  AppLifetime& operator=(const AppLifetime&) = delete;

 private:
  friend class platform::Runtime;
  AppLifetime() = default;
  ~AppLifetime();
};
