#include "platform/system/System.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/utsname.h>

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> gHeadless{false};
bool gKeepAwake = false;
}  // namespace

void System::setHeadless(bool headless) {
  gHeadless = headless;
}
bool System::headless() {
  return gHeadless;
}

std::string System::osName() {
  struct utsname u {};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}

std::string System::appVersion() {
  return KV_APP_VERSION;
}

void System::setKeepAwake(bool on) {
  gKeepAwake = on;
  applyKeepAwake();
}

bool System::keepAwake() {
  return gKeepAwake;
}

void System::applyKeepAwake() {
  if (gHeadless || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (gKeepAwake)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void System::collectMemory() {
  malloc_trim(0);
}

}  // namespace platform
