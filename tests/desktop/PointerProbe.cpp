// kv_pointer_probe: prints "hidden" when the X server's pointer image is fully transparent
// (a program hid it over its window), else "shown". Exit 2 when there is no display or no
// XFixes.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 2;
  int event = 0, error = 0;
  if (!XFixesQueryExtension(dpy, &event, &error)) {
    XCloseDisplay(dpy);
    return 2;
  }
  XFixesCursorImage* img = XFixesGetCursorImage(dpy);
  if (!img) {
    XCloseDisplay(dpy);
    return 2;
  }
  bool visible = false;
  const unsigned long n = static_cast<unsigned long>(img->width) * img->height;
  // Pixels are ARGB in longs, alpha in the top byte of the low 32 bits.
  for (unsigned long i = 0; i < n && !visible; ++i) visible = ((img->pixels[i] >> 24) & 0xff) != 0;
  std::printf("%s %dx%d\n", visible ? "shown" : "hidden", img->width, img->height);
  XFree(img);
  XCloseDisplay(dpy);
  return 0;
}
