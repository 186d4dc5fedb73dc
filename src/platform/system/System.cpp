/*
 * Answers from uname(), a build-time version macro and a per-runtime flag.
 */
#include "platform/system/System.h"

#include <malloc.h>
#include <sys/utsname.h>

#include "platform/core/Runtime.h"
#include "platform/system/DeviceServices.h"

namespace platform {
namespace {
struct KeepAwake {
  bool on = false;
};
}  // namespace

std::string System::osName() {
  struct utsname u {};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}

std::string System::appVersion() {
  return KV_APP_VERSION;
}

void System::setKeepAwake(bool on) {
  Runtime::current().get<KeepAwake>().on = on;
  // The base services ignore this call, so without a backend the stored flag is the sole trace of
  // the wish.
  DeviceServices::current().setKeepAwake(on);
}

bool System::keepAwake() {
  return Runtime::current().get<KeepAwake>().on;
}

void System::collectMemory() {
  // The 0 asks for no spare room to be kept at the top of the heap.
  malloc_trim(0);
}

}  // namespace platform
