/*
 * Checks how SDL key symbols, physical positions and modifiers become the platform's key codes and
 * character codes. Two tables of chosen cases pin down keyCode, foreign layouts included, and
 * charCode with its modifiers. The last test walks KeyCode::all(), finds the entry with the same
 * code in SdlKeyMap::keys(), and holds it against the names SDL itself gives the key, so the two
 * tables cannot drift apart. No test here opens a window or pushes events; each calls the mapping
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "platform/backend/sdl/SdlKeyMap.h"
#include "platform/display/KeyCode.h"

using platform::KeyCode;
using platform::SdlKeyMap;

namespace {
// One key press and the code it must give, where 0 means no code; `what` only labels a failure.
struct KeyCase {
  SDL_Keycode sym;
  SDL_Scancode scancode;
  unsigned code;
  const char* what;
};
}  // namespace

TEST(SdlKeyMap, MapsKeysToTheSystemCodes) {
  // Codes are not unique to a key: both shifts give 16, and both enter keys give 13. When symbol
  // and position disagree, a known symbol decides, so an "a" on the Q key is 65 and not 81. A
  // symbol outside the table, such as 0x439, falls back to the position, which gives 81.
  const KeyCase cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 65, "a"},
      {SDLK_g, SDL_SCANCODE_G, 71, "g"},
      {SDLK_z, SDL_SCANCODE_Z, 90, "z"},
      {SDLK_0, SDL_SCANCODE_0, 48, "0"},
      {SDLK_1, SDL_SCANCODE_1, 49, "1"},
      {SDLK_9, SDL_SCANCODE_9, 57, "9"},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 96, "keypad 0"},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, 97, "keypad 1"},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 105, "keypad 9"},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13, "keypad enter"},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37, "left"},
      {SDLK_UP, SDL_SCANCODE_UP, 38, "up"},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39, "right"},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40, "down"},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16, "left shift"},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16, "right shift"},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17, "left control"},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17, "right control"},
      {SDLK_LALT, SDL_SCANCODE_LALT, 18, "alt"},
      {SDLK_RALT, SDL_SCANCODE_RALT, 18, "alt gr"},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32, "space"},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13, "enter"},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8, "backspace"},
      {SDLK_TAB, SDL_SCANCODE_TAB, 9, "tab"},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27, "escape"},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 45, "insert"},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 46, "delete"},
      {SDLK_HOME, SDL_SCANCODE_HOME, 36, "home"},
      {SDLK_END, SDL_SCANCODE_END, 35, "end"},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33, "page up"},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34, "page down"},
      {SDLK_F1, SDL_SCANCODE_F1, 112, "F1"},
      {SDLK_F12, SDL_SCANCODE_F12, 123, "F12"},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 189, "-"},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187, "="},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 219, "["},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 221, "]"},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 220, "backslash"},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186, ";"},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222, "'"},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, 188, ","},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190, "."},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, 191, "/"},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192, "`"},
      // Other layouts: the printed symbol wins where it is ours, else the key's position.
      {SDLK_a, SDL_SCANCODE_Q, 65, "AZERTY a (on the Q key)"},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, 49, "AZERTY & (on the 1 key)"},
      {SDLK_RIGHTPAREN, SDL_SCANCODE_MINUS, 189, "AZERTY ) (on the - key)"},
      {0x439, SDL_SCANCODE_Q, 81, "Cyrillic letter on the Q key"},
      {SDLK_COLON, SDL_SCANCODE_PERIOD, 186, "a layout's own : key"},
      {SDLK_LGUI, SDL_SCANCODE_LGUI, 0, "the system key has no code"},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, "unknown"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(SdlKeyMap::keyCode(c.sym, c.scancode), c.code) << c.what;
}

TEST(SdlKeyMap, CharCodeFollowsShiftAndCapsLockAndIsNoneForChords) {
  struct CharCase {
    SDL_Keycode sym;
    Uint16 mod;
    unsigned ch;
  };
  // Shift and caps lock cancel out, so both together give 'a' again. Shift with a digit gives 0,
  // not the symbol printed above it. Control takes the character from a letter but not from
  // backspace, which stays 8.
  const CharCase cases[] = {
      {SDLK_a, KMOD_NONE, 'a'},     {SDLK_a, KMOD_LSHIFT, 'A'},
      {SDLK_a, KMOD_CAPS, 'A'},     {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, 'a'},
      {SDLK_a, KMOD_LCTRL, 0},      {SDLK_1, KMOD_NONE, '1'},
      {SDLK_1, KMOD_LSHIFT, 0},     {SDLK_SPACE, KMOD_NONE, ' '},
      {SDLK_RETURN, KMOD_NONE, 13}, {SDLK_BACKSPACE, KMOD_LCTRL, 8},
      {SDLK_LEFT, KMOD_NONE, 0},    {SDLK_F1, KMOD_NONE, 0},
  };
  for (const CharCase& c : cases)
    EXPECT_EQ(SdlKeyMap::charCode(c.sym, c.mod), c.ch) << "sym " << c.sym << " mod " << c.mod;
}

namespace {
// SDL's own name of a key, lower case without spaces ("Keypad 0" is "keypad0").
std::string plain(const char* sdlName) {
  std::string out;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (const char* p = sdlName; *p; ++p)
    if (*p != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return out;
}
}  // namespace

// Every key of the table comes from the SDL key SDL itself names after it, by symbol and by
// position, and is found again by its names.
TEST(SdlKeyMap, EveryKeyOfTheTableComesFromItsSdlKeyAndItsNames) {
  // Where SDL's name is not the constant's name (or the key's one-character name).
  const std::map<std::string_view, std::string> sdlNames = {
      {"Enter", "return"},           {"Shift", "leftshift"},
      {"Control", "leftctrl"},       {"Alt", "leftalt"},
      {"KeypadMultiply", "keypad*"}, {"KeypadAdd", "keypad+"},
      {"KeypadSubtract", "keypad-"}, {"KeypadDecimal", "keypad."},
      {"KeypadDivide", "keypad/"},   {"Backquote", "`"}};
  const auto keys = SdlKeyMap::keys();
  // Equal sizes catch an extra entry in the SDL table; the search in the loop catches a missing
  // one.
  ASSERT_EQ(keys.size(), KeyCode::all().size());
  for (const KeyCode::Entry& e : KeyCode::all()) {
    SCOPED_TRACE(std::string(e.id));
    auto it = std::ranges::find(keys, e.code, &SdlKeyMap::Key::code);
    // Stops the whole test, since the iterator is dereferenced below.
    ASSERT_NE(it, keys.end());
    std::string expected;
    // The expected name is taken from the exceptions first, then from a one-character name, and
    // otherwise from the id in lower case. "Shift" is an exception because SDL says "Left Shift",
    // which plain() makes "leftshift". A one-character name is used as it stands while SDL's is
    // lowered, so it must not be a capital letter.
    if (auto n = sdlNames.find(e.id); n != sdlNames.end())
      expected = n->second;
    else if (e.name.size() == 1)
      expected = std::string(e.name);
    else
      for (char c : e.id)
        expected += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(plain(SDL_GetKeyName(it->sym)), expected);
    // With the position unknown, only the symbol can give the code; the check by position below
    // does the reverse.
    EXPECT_EQ(SdlKeyMap::keyCode(it->sym, SDL_SCANCODE_UNKNOWN), e.code);
    // A key may have no position of its own, and then only its symbol is checked.
    if (it->position != SDL_SCANCODE_UNKNOWN) {
      EXPECT_EQ(plain(SDL_GetScancodeName(it->position)), expected);
      EXPECT_EQ(SdlKeyMap::keyCode(SDLK_UNKNOWN, it->position), e.code);
    }
    // A layout's own key for the shifted symbol gives the same code.
    if (!e.shifted.empty()) {
      // SDL's symbol for a printable ASCII key is the character's own value, so the cast turns ':'
      // into SDLK_COLON, which must give 186 just as ';' does.
      EXPECT_EQ(SdlKeyMap::keyCode(static_cast<SDL_Keycode>(e.shifted[0]), SDL_SCANCODE_UNKNOWN),
                e.code);
    }
    // Either name may be empty, and an empty one is not looked up. Where both exist, both must
    // lead back to the same code.
    if (!e.name.empty()) {
      EXPECT_EQ(KeyCode::named(e.name), e.code);
    }
    if (!e.shifted.empty()) {
      EXPECT_EQ(KeyCode::named(e.shifted), e.code);
    }
  }
}
