#include "platform/backend/sdl/SdlKeyMap.h"

namespace platform {
namespace {

struct SymbolCode {
  SDL_Keycode sym;
  unsigned code;
};

constexpr SymbolCode kSymbols[] = {
    {SDLK_BACKSPACE, 8},
    {SDLK_TAB, 9},
    {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},
    {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},
    {SDLK_RALT, 18},
    {SDLK_MODE, 18},
    {SDLK_PAUSE, 19},
    {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},
    {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},
    {SDLK_HOME, 36},
    {SDLK_LEFT, 37},
    {SDLK_UP, 38},
    {SDLK_RIGHT, 39},
    {SDLK_DOWN, 40},
    {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},
    {SDLK_KP_0, 96},
    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},
    {SDLK_KP_PERIOD, 110},
    {SDLK_KP_DIVIDE, 111},
    {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},
    {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
    // Shifted symbols that some layouts put on a key of their own share the code of the
    // unshifted one, as the key-name table does ("_" and "-" are both 189).
    {SDLK_COLON, 186},
    {SDLK_PLUS, 187},
    {SDLK_LESS, 188},
    {SDLK_UNDERSCORE, 189},
    {SDLK_GREATER, 190},
    {SDLK_QUESTION, 191},
    {SDLK_QUOTEDBL, 222},
};

struct PositionCode {
  SDL_Scancode scancode;
  unsigned code;
};

// Keys whose symbol is none of ours, by where they sit on a US keyboard.
constexpr PositionCode kPositions[] = {
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSBACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
};

unsigned fromSymbol(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return 65 + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return 48 + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
  // SDL numbers the keypad 1–9, then 0.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
  for (const SymbolCode& s : kSymbols)
    if (s.sym == sym) return s.code;
  return 0;
}

unsigned fromPosition(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
  // SDL numbers the digit row and the keypad 1–9, then 0.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  for (const PositionCode& p : kPositions)
    if (p.scancode == sc) return p.code;
  return 0;
}

}  // namespace

unsigned SdlKeyMap::keyCode(SDL_Keycode sym, SDL_Scancode scancode) {
  if (unsigned c = fromSymbol(sym)) return c;
  return fromPosition(scancode);
}

unsigned SdlKeyMap::charCode(SDL_Keycode sym, Uint16 mod) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_DELETE:
      return 127;
    default:
      break;
  }
  // Control, alt and system-key chords type nothing.
  if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return 0;
  bool shift = (mod & KMOD_SHIFT) != 0;
  bool caps = (mod & KMOD_CAPS) != 0;
  if (sym >= SDLK_a && sym <= SDLK_z) return (shift != caps) ? sym - 32 : sym;
  if (sym >= SDLK_SPACE && sym < 127 && !shift) return static_cast<unsigned>(sym);
  return 0;
}

}  // namespace platform
