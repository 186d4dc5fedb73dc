/*
 * Sends clipboard, screen saver and full-screen requests to SDL or the stage, with the base
 * class's clipboard standing in while SDL's video is down.
 */
#include "platform/backend/sdl/SdlDeviceServices.h"

#include <SDL.h>

#include "platform/display/Stage.h"

namespace platform {
namespace {
bool videoUp() {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

void SdlDeviceServices::setClipboardText(const std::string& text) {
  if (videoUp() && SDL_SetClipboardText(text.c_str()) == 0) return;
  DesktopDeviceServices::setClipboardText(text);
}

std::optional<std::string> SdlDeviceServices::clipboardText() {
  if (!videoUp()) return DesktopDeviceServices::clipboardText();
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* t = SDL_GetClipboardText();
  // SDL's string is copied before SDL_free() releases it, and empty text is reported as no text.
  if (!t) return std::nullopt;
  std::string out = t;
  SDL_free(t);
  if (out.empty()) return std::nullopt;
  return out;
}

// A request made while video is down is dropped, not kept for later.
void SdlDeviceServices::setKeepAwake(bool on) {
  if (!videoUp()) return;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void SdlDeviceServices::setFullScreen(bool on) {
  // The stage asks the window (its full-screen hook) and raises its event.
  if (on != stage_.fullScreen()) stage_.requestFullScreen(on);
}

}  // namespace platform
