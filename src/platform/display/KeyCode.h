#pragma once
// The system's key codes, written once. Letters are their upper-case character codes, digits
// their character codes, keypad digits 96–105, F1–F12 112–123; punctuation keys carry the
// codes of a US keyboard (- 189, = 187, [ 219, ] 221, \ 220, ; 186, ' 222, , 188, . 190,
// / 191, ` 192).
//
// Each row: the constant, its code, the name the key is looked up by ("" when it has none)
// and the shifted symbol of the same key, which shares its code ("" if none). Backends map
// their own key identifiers onto these rows.

#include <span>
#include <string_view>

// clang-format off
#define KV_KEY_CODES(KEY)                \
  KEY(Backspace, 8, "backspace", "")    \
  KEY(Tab, 9, "", "")                   \
  KEY(Enter, 13, "enter", "")           \
  KEY(Shift, 16, "shift", "")           \
  KEY(Control, 17, "", "")              \
  KEY(Alt, 18, "", "")                  \
  KEY(Pause, 19, "", "")                \
  KEY(CapsLock, 20, "", "")             \
  KEY(Escape, 27, "", "")               \
  KEY(Space, 32, "space", "")           \
  KEY(PageUp, 33, "", "")               \
  KEY(PageDown, 34, "", "")             \
  KEY(End, 35, "", "")                  \
  KEY(Home, 36, "", "")                 \
  KEY(Left, 37, "left", "")             \
  KEY(Up, 38, "up", "")                 \
  KEY(Right, 39, "right", "")           \
  KEY(Down, 40, "down", "")             \
  KEY(Insert, 45, "insert", "")         \
  KEY(Delete, 46, "delete", "")         \
  KEY(Digit0, 48, "0", "")              \
  KEY(Digit1, 49, "1", "")              \
  KEY(Digit2, 50, "2", "")              \
  KEY(Digit3, 51, "3", "")              \
  KEY(Digit4, 52, "4", "")              \
  KEY(Digit5, 53, "5", "")              \
  KEY(Digit6, 54, "6", "")              \
  KEY(Digit7, 55, "7", "")              \
  KEY(Digit8, 56, "8", "")              \
  KEY(Digit9, 57, "9", "")              \
  KEY(A, 65, "a", "")                   \
  KEY(B, 66, "b", "")                   \
  KEY(C, 67, "c", "")                   \
  KEY(D, 68, "d", "")                   \
  KEY(E, 69, "e", "")                   \
  KEY(F, 70, "f", "")                   \
  KEY(G, 71, "g", "")                   \
  KEY(H, 72, "h", "")                   \
  KEY(I, 73, "i", "")                   \
  KEY(J, 74, "j", "")                   \
  KEY(K, 75, "k", "")                   \
  KEY(L, 76, "l", "")                   \
  KEY(M, 77, "m", "")                   \
  KEY(N, 78, "n", "")                   \
  KEY(O, 79, "o", "")                   \
  KEY(P, 80, "p", "")                   \
  KEY(Q, 81, "q", "")                   \
  KEY(R, 82, "r", "")                   \
  KEY(S, 83, "s", "")                   \
  KEY(T, 84, "t", "")                   \
  KEY(U, 85, "u", "")                   \
  KEY(V, 86, "v", "")                   \
  KEY(W, 87, "w", "")                   \
  KEY(X, 88, "x", "")                   \
  KEY(Y, 89, "y", "")                   \
  KEY(Z, 90, "z", "")                   \
  KEY(Keypad0, 96, "keypad0", "")       \
  KEY(Keypad1, 97, "keypad1", "")       \
  KEY(Keypad2, 98, "keypad2", "")       \
  KEY(Keypad3, 99, "keypad3", "")       \
  KEY(Keypad4, 100, "keypad4", "")      \
  KEY(Keypad5, 101, "keypad5", "")      \
  KEY(Keypad6, 102, "keypad6", "")      \
  KEY(Keypad7, 103, "keypad7", "")      \
  KEY(Keypad8, 104, "keypad8", "")      \
  KEY(Keypad9, 105, "keypad9", "")      \
  KEY(KeypadMultiply, 106, "", "")      \
  KEY(KeypadAdd, 107, "", "")           \
  KEY(KeypadSubtract, 109, "", "")      \
  KEY(KeypadDecimal, 110, "", "")       \
  KEY(KeypadDivide, 111, "", "")        \
  KEY(F1, 112, "", "")                  \
  KEY(F2, 113, "", "")                  \
  KEY(F3, 114, "", "")                  \
  KEY(F4, 115, "", "")                  \
  KEY(F5, 116, "", "")                  \
  KEY(F6, 117, "", "")                  \
  KEY(F7, 118, "", "")                  \
  KEY(F8, 119, "", "")                  \
  KEY(F9, 120, "", "")                  \
  KEY(F10, 121, "", "")                 \
  KEY(F11, 122, "", "")                 \
  KEY(F12, 123, "", "")                 \
  KEY(NumLock, 144, "", "")             \
  KEY(ScrollLock, 145, "", "")          \
  KEY(Semicolon, 186, ";", ":")         \
  KEY(Equals, 187, "=", "+")            \
  KEY(Comma, 188, ",", "<")             \
  KEY(Minus, 189, "-", "_")             \
  KEY(Period, 190, ".", ">")            \
  KEY(Slash, 191, "/", "?")             \
  KEY(Backquote, 192, "", "")           \
  KEY(LeftBracket, 219, "[", "")        \
  KEY(Backslash, 220, "\\", "")         \
  KEY(RightBracket, 221, "]", "")       \
  KEY(Quote, 222, "'", "\"")
// clang-format on

namespace platform {

struct KeyCode {
  // Plain constants, so they compare with and switch on the unsigned codes events carry.
  enum : unsigned {
#define KV_KEY_CODE_CONSTANT(id, code, name, shifted) id = code,
    KV_KEY_CODES(KV_KEY_CODE_CONSTANT)
#undef KV_KEY_CODE_CONSTANT
  };

  struct Entry {
    unsigned code;
    std::string_view id;       // the constant's name
    std::string_view name;     // "" when the key has no name
    std::string_view shifted;  // "" when no shifted symbol shares the code
  };

  // Every key, in code order.
  static std::span<const Entry> all();
  // The code whose name or shifted symbol is exactly this text, or 0.
  static unsigned named(std::string_view name);
};

}  // namespace platform
