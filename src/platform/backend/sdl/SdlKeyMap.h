#pragma once
// SDL keys to the system's key codes (platform/display/KeyCode.h).
//
// The key symbol (what the layout prints on the key) decides first, so an AZERTY "A" is 65.
// Where the symbol is none of ours (a Cyrillic letter, "&" on the French digit row) the
// key's position decides, so every layout still produces letter, digit and punctuation codes.

#include <SDL_keyboard.h>

#include <span>

namespace platform {

class SdlKeyMap {
 public:
  // One key of the system's table: the SDL key that prints it and, for keys that type
  // something, its place on a US keyboard (SDL_SCANCODE_UNKNOWN otherwise).
  struct Key {
    unsigned code;
    SDL_Keycode sym;
    SDL_Scancode position;
  };
  // Every key of the table, once each, in code order.
  static std::span<const Key> keys();

  // The system's code of the key, or 0 when it has none (the key is then not reported).
  static unsigned keyCode(SDL_Keycode sym, SDL_Scancode scancode);
  // The character the key types, when it is a plain one: letters in the case the modifiers
  // give, unshifted digits and punctuation, and the control characters of enter (13),
  // backspace (8), tab (9), escape (27) and delete (127). 0 otherwise. Text entry does not
  // rely on it (input fields take SDL's text events); it only travels with key events.
  static unsigned charCode(SDL_Keycode sym, Uint16 mod);
};

}  // namespace platform
