#pragma once
// What SDL does not tell about a window on X11: its real size. Without a window manager a
// full-screen request changes SDL's idea of the size but not the window, which keeps the
// size it was made with; and when a window manager does make it full screen later, SDL,
// believing the size unchanged, reports nothing. The X server knows.
//
// Xlib is the one SDL itself loaded; nothing here links it.

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlX11 {
 public:
  // The window's size on the X server; false when it is not an X11 window (or Xlib is
  // not there to ask).
  static bool windowSize(SDL_Window* window, int& width, int& height);
  // Asks SDL to pass on the X server's own events, so that sizeChanged() sees them.
  static void watchWindowEvents();
  // True when ev is the X server saying that this window's size changed.
  static bool sizeChanged(const SDL_Event& ev, SDL_Window* window);
};

}  // namespace platform
