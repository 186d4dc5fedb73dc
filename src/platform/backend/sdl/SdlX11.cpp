/*
 * Asks the X server for a window's real size and spots the X events that hint it may have changed.
 * watchWindowEvents() has to be called before sizeChanged() can see anything, as SDL leaves these
 * events off by default. Built without SDL's X11 driver, both queries answer false.
 */
#include "platform/backend/sdl/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);

// XGetWindowAttributes from the Xlib SDL runs on, looked up once.
GetAttributes getAttributes() {
  // A failed lookup is remembered too, as null. The library is never unloaded, which keeps the
  // pointer valid.
  static const GetAttributes fn = [] {
    void* lib = SDL_LoadObject("libX11.so.6");
    return lib ? reinterpret_cast<GetAttributes>(SDL_LoadFunction(lib, "XGetWindowAttributes"))
               : nullptr;
  }();
  return fn;
}

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  // SDL reads the version to learn which structure layout the caller was built with, so it must be
  // set first.
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
#endif

}  // namespace

// On false, width and height are left as they were.
bool SdlX11::windowSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return false;
  GetAttributes get = getAttributes();
  XWindowAttributes a{};
  if (!get || !get(info.info.x11.display, info.info.x11.window, &a)) return false;
  if (a.width <= 0 || a.height <= 0) return false;
  width = a.width;
  height = a.height;
  return true;
#else
  (void)window, (void)width, (void)height;
  return false;
#endif
}

void SdlX11::watchWindowEvents() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool SdlX11::sizeChanged(const SDL_Event& ev, SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (ev.type != SDL_SYSWMEVENT || !ev.syswm.msg || ev.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = ev.syswm.msg->msg.x11.event;
  if (x.type != ConfigureNotify) return false;
  SDL_SysWMinfo info;
  return x11Info(window, info) && x.xconfigure.window == info.info.x11.window;
#else
  (void)ev, (void)window;
  return false;
#endif
}

}  // namespace platform
