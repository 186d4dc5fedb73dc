/*
 * Turns an SDL key press into the system's key code and, for plain keys, a character. keyCode()
 * looks the symbol up in kKeys, then in kMoreSymbols, and only when both fail looks up the
 * physical position; charCode() works apart from the tables, from the symbol and the modifiers.
 * Zero means "none" throughout, so no table row may carry code 0. Nothing here changes at run
 * time, and calls may come in any order.
 */
#include "platform/backend/sdl/SdlKeyMap.h"

#include "platform/display/KeyCode.h"

namespace platform {
namespace {

// Every key of the system's table, with the SDL key that prints it and, for the keys that
// type something, where it sits on a US keyboard (unknown: the symbol alone decides).
constexpr SdlKeyMap::Key kKeys[] = {
    {KeyCode::Backspace, SDLK_BACKSPACE, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Tab, SDLK_TAB, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Enter, SDLK_RETURN, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Shift, SDLK_LSHIFT, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Control, SDLK_LCTRL, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Alt, SDLK_LALT, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Pause, SDLK_PAUSE, SDL_SCANCODE_UNKNOWN},
    {KeyCode::CapsLock, SDLK_CAPSLOCK, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Escape, SDLK_ESCAPE, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Space, SDLK_SPACE, SDL_SCANCODE_UNKNOWN},
    {KeyCode::PageUp, SDLK_PAGEUP, SDL_SCANCODE_UNKNOWN},
    {KeyCode::PageDown, SDLK_PAGEDOWN, SDL_SCANCODE_UNKNOWN},
    {KeyCode::End, SDLK_END, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Home, SDLK_HOME, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Left, SDLK_LEFT, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Up, SDLK_UP, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Right, SDLK_RIGHT, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Down, SDLK_DOWN, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Insert, SDLK_INSERT, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Delete, SDLK_DELETE, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Digit0, SDLK_0, SDL_SCANCODE_0},
    {KeyCode::Digit1, SDLK_1, SDL_SCANCODE_1},
    {KeyCode::Digit2, SDLK_2, SDL_SCANCODE_2},
    {KeyCode::Digit3, SDLK_3, SDL_SCANCODE_3},
    {KeyCode::Digit4, SDLK_4, SDL_SCANCODE_4},
    {KeyCode::Digit5, SDLK_5, SDL_SCANCODE_5},
    {KeyCode::Digit6, SDLK_6, SDL_SCANCODE_6},
    {KeyCode::Digit7, SDLK_7, SDL_SCANCODE_7},
    {KeyCode::Digit8, SDLK_8, SDL_SCANCODE_8},
    {KeyCode::Digit9, SDLK_9, SDL_SCANCODE_9},
    {KeyCode::A, SDLK_a, SDL_SCANCODE_A},
    {KeyCode::B, SDLK_b, SDL_SCANCODE_B},
    {KeyCode::C, SDLK_c, SDL_SCANCODE_C},
    {KeyCode::D, SDLK_d, SDL_SCANCODE_D},
    {KeyCode::E, SDLK_e, SDL_SCANCODE_E},
    {KeyCode::F, SDLK_f, SDL_SCANCODE_F},
    {KeyCode::G, SDLK_g, SDL_SCANCODE_G},
    {KeyCode::H, SDLK_h, SDL_SCANCODE_H},
    {KeyCode::I, SDLK_i, SDL_SCANCODE_I},
    {KeyCode::J, SDLK_j, SDL_SCANCODE_J},
    {KeyCode::K, SDLK_k, SDL_SCANCODE_K},
    {KeyCode::L, SDLK_l, SDL_SCANCODE_L},
    {KeyCode::M, SDLK_m, SDL_SCANCODE_M},
    {KeyCode::N, SDLK_n, SDL_SCANCODE_N},
    {KeyCode::O, SDLK_o, SDL_SCANCODE_O},
    {KeyCode::P, SDLK_p, SDL_SCANCODE_P},
    {KeyCode::Q, SDLK_q, SDL_SCANCODE_Q},
    {KeyCode::R, SDLK_r, SDL_SCANCODE_R},
    {KeyCode::S, SDLK_s, SDL_SCANCODE_S},
    {KeyCode::T, SDLK_t, SDL_SCANCODE_T},
    {KeyCode::U, SDLK_u, SDL_SCANCODE_U},
    {KeyCode::V, SDLK_v, SDL_SCANCODE_V},
    {KeyCode::W, SDLK_w, SDL_SCANCODE_W},
    {KeyCode::X, SDLK_x, SDL_SCANCODE_X},
    {KeyCode::Y, SDLK_y, SDL_SCANCODE_Y},
    {KeyCode::Z, SDLK_z, SDL_SCANCODE_Z},
    {KeyCode::Keypad0, SDLK_KP_0, SDL_SCANCODE_KP_0},
    {KeyCode::Keypad1, SDLK_KP_1, SDL_SCANCODE_KP_1},
    {KeyCode::Keypad2, SDLK_KP_2, SDL_SCANCODE_KP_2},
    {KeyCode::Keypad3, SDLK_KP_3, SDL_SCANCODE_KP_3},
    {KeyCode::Keypad4, SDLK_KP_4, SDL_SCANCODE_KP_4},
    {KeyCode::Keypad5, SDLK_KP_5, SDL_SCANCODE_KP_5},
    {KeyCode::Keypad6, SDLK_KP_6, SDL_SCANCODE_KP_6},
    {KeyCode::Keypad7, SDLK_KP_7, SDL_SCANCODE_KP_7},
    {KeyCode::Keypad8, SDLK_KP_8, SDL_SCANCODE_KP_8},
    {KeyCode::Keypad9, SDLK_KP_9, SDL_SCANCODE_KP_9},
    {KeyCode::KeypadMultiply, SDLK_KP_MULTIPLY, SDL_SCANCODE_UNKNOWN},
    {KeyCode::KeypadAdd, SDLK_KP_PLUS, SDL_SCANCODE_UNKNOWN},
    {KeyCode::KeypadSubtract, SDLK_KP_MINUS, SDL_SCANCODE_UNKNOWN},
    {KeyCode::KeypadDecimal, SDLK_KP_PERIOD, SDL_SCANCODE_UNKNOWN},
    {KeyCode::KeypadDivide, SDLK_KP_DIVIDE, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F1, SDLK_F1, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F2, SDLK_F2, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F3, SDLK_F3, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F4, SDLK_F4, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F5, SDLK_F5, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F6, SDLK_F6, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F7, SDLK_F7, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F8, SDLK_F8, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F9, SDLK_F9, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F10, SDLK_F10, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F11, SDLK_F11, SDL_SCANCODE_UNKNOWN},
    {KeyCode::F12, SDLK_F12, SDL_SCANCODE_UNKNOWN},
    {KeyCode::NumLock, SDLK_NUMLOCKCLEAR, SDL_SCANCODE_UNKNOWN},
    {KeyCode::ScrollLock, SDLK_SCROLLLOCK, SDL_SCANCODE_UNKNOWN},
    {KeyCode::Semicolon, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
    {KeyCode::Equals, SDLK_EQUALS, SDL_SCANCODE_EQUALS},
    {KeyCode::Comma, SDLK_COMMA, SDL_SCANCODE_COMMA},
    {KeyCode::Minus, SDLK_MINUS, SDL_SCANCODE_MINUS},
    {KeyCode::Period, SDLK_PERIOD, SDL_SCANCODE_PERIOD},
    {KeyCode::Slash, SDLK_SLASH, SDL_SCANCODE_SLASH},
    {KeyCode::Backquote, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
    {KeyCode::LeftBracket, SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
    {KeyCode::Backslash, SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
    {KeyCode::RightBracket, SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
    {KeyCode::Quote, SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE},
};

// A second symbol for a code that kKeys already holds. It has no position because these rows are
// found by symbol alone, and keys() does not list them, so each code stays single there.
struct SymbolCode {
  SDL_Keycode sym;
  unsigned code;
};

// Further SDL keys for the same codes: the right-hand modifiers, the keypad's enter, and the
// shifted symbols that some layouts put on a key of their own (they share the code of the
// unshifted one, as their names do: "_" and "-" are both 189).
constexpr SymbolCode kMoreSymbols[] = {
    {SDLK_KP_ENTER, KeyCode::Enter},   {SDLK_RSHIFT, KeyCode::Shift},
    {SDLK_RCTRL, KeyCode::Control},    {SDLK_RALT, KeyCode::Alt},
    {SDLK_MODE, KeyCode::Alt},         {SDLK_COLON, KeyCode::Semicolon},
    {SDLK_PLUS, KeyCode::Equals},      {SDLK_LESS, KeyCode::Comma},
    {SDLK_UNDERSCORE, KeyCode::Minus}, {SDLK_GREATER, KeyCode::Period},
    {SDLK_QUESTION, KeyCode::Slash},   {SDLK_QUOTEDBL, KeyCode::Quote},
};

// The key left of Z on ISO keyboards.
constexpr SDL_Scancode kIsoBackslash = SDL_SCANCODE_NONUSBACKSLASH;

// Finds the code by what the layout prints on the key. Letters are listed by their lower-case
// symbols, which is how SDL names letter keys whatever the shift state. The result is 0 for a
// symbol in neither table, which sends keyCode() on to the position.
unsigned fromSymbol(SDL_Keycode sym) {
  if (sym == SDLK_UNKNOWN) return 0;
  for (const SdlKeyMap::Key& k : kKeys)
    if (k.sym == sym) return k.code;
  for (const SymbolCode& s : kMoreSymbols)
    if (s.sym == sym) return s.code;
  return 0;
}

unsigned fromPosition(SDL_Scancode sc) {
  // This test must come before the search: many rows hold SDL_SCANCODE_UNKNOWN as their position,
  // so an unknown scancode would match the first of them and come out as Backspace.
  if (sc == SDL_SCANCODE_UNKNOWN) return 0;
  // A row of kKeys has room for one position, and Backslash's is taken by the US key, so this
  // extra key is matched by hand and shares its code.
  if (sc == kIsoBackslash) return KeyCode::Backslash;
  for (const SdlKeyMap::Key& k : kKeys)
    if (k.position == sc) return k.code;
  return 0;
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const SdlKeyMap::Key> SdlKeyMap::keys() {
  return kKeys;
}

// A Cyrillic letter on the key at SDL_SCANCODE_A is in neither symbol table, so the position gives
// KeyCode::A. An AZERTY layout prints "a" on the key at SDL_SCANCODE_Q; there the symbol matches
// first and the position is never asked.
unsigned SdlKeyMap::keyCode(SDL_Keycode sym, SDL_Scancode scancode) {
  if (unsigned c = fromSymbol(sym)) return c;
  return fromPosition(scancode);
}

unsigned SdlKeyMap::charCode(SDL_Keycode sym, Uint16 mod) {
  // These keys are answered before the modifiers are looked at, so control with enter still gives
  // 13. Keypad enter needs its own case because its SDL symbol is not the character 13, unlike
  // that of the main enter key.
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
  // Shift and caps lock cancel each other: with just one of them on, "a" (97) becomes 97 - 32 =
  // 65, "A"; with both or neither it stays 97.
  if (sym >= SDLK_a && sym <= SDLK_z) return (shift != caps) ? sym - 32 : sym;
  // SDL symbols from 32 to 126 are the ASCII characters themselves, so they pass unchanged. With
  // shift held the character depends on the layout (shift and 2 is "@" on a US keyboard but a
  // double quote on a UK one), so the answer is 0. Arrows, function keys and keypad digits have
  // symbols far above 127 and also give 0.
  if (sym >= SDLK_SPACE && sym < 127 && !shift) return static_cast<unsigned>(sym);
  return 0;
}

}  // namespace platform
