#include "platform/system/Clipboard.h"

#include <SDL.h>

#include "platform/system/System.h"

namespace platform {
namespace {
std::optional<std::string> gLocal;

bool useSdl() {
  return !System::headless() && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

void Clipboard::setText(const std::string& text) {
  if (useSdl() && SDL_SetClipboardText(text.c_str()) == 0) return;
  gLocal = text;
}

std::optional<std::string> Clipboard::text() {
  if (!useSdl()) return gLocal;
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* t = SDL_GetClipboardText();
  if (!t) return std::nullopt;
  std::string out = t;
  SDL_free(t);
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace platform
