/*
 * Expands the key list into one constant table, checked at compile time, that backs both the full
 * listing and a linear search by exact text.
 */
#include "platform/display/KeyCode.h"

#include <algorithm>

namespace platform {
namespace {

constexpr KeyCode::Entry kEntries[] = {
#define KV_KEY_CODE_ENTRY(id, code, name, shifted) {code, #id, name, shifted},
    KV_KEY_CODES(KV_KEY_CODE_ENTRY)
#undef KV_KEY_CODE_ENTRY
};

static_assert(std::ranges::is_sorted(kEntries, {}, &KeyCode::Entry::code) &&
                  std::ranges::adjacent_find(kEntries, {}, &KeyCode::Entry::code) ==
                      std::end(kEntries),
              "key codes are listed once each, in code order");

}  // namespace

std::span<const KeyCode::Entry> KeyCode::all() {
  return kEntries;
}

unsigned KeyCode::named(std::string_view name) {
  // Backspace's empty shifted text would otherwise match an empty query and return 8.
  if (name.empty()) return 0;
  for (const Entry& e : kEntries)
    if (e.name == name || e.shifted == name) return e.code;
  return 0;
}

}  // namespace platform
