/*
 * Turns raw "key=value" text into strings in layers. parse cuts at '&' and '=' before anything is
 * decoded, so an escaped separator (%26, %3D) stays inside its key or value. decode then turns the
 * escapes of each piece into UTF-8 bytes, and cleanText makes those bytes valid text. Both of them
 * rely on sequenceAt to judge what is UTF-8: decode to choose how a run of escapes is read,
 * cleanText to find the bytes it must replace.
 */
#include "server/QueryText.h"

#include <cstdint>

namespace kvserver {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `count` hex digits at `at`; -1 when they are not all there.
long hexAt(std::string_view s, size_t at, size_t count) {
  // Also covers an `at` already past the end, which happens when an escape is cut off by the end
  // of the text.
  if (at + count > s.size()) return -1;
  long v = 0;
  for (size_t i = 0; i < count; ++i) {
    const int h = hexValue(s[at + i]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Writes `cp` without checking it. The callers keep surrogates out, putting kReplacement in their
// place. Example: 0xE9 is below 0x800 and gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr uint32_t kReplacement = 0xFFFD;

// Reads one UTF-8 sequence at `i`: its length, or 0 when the bytes there are not UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included).
size_t sequenceAt(std::string_view b, size_t i, uint32_t& cp) {
  const auto c = static_cast<unsigned char>(b[i]);
  size_t len = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    len = 2;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    len = 3;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    len = 4;
  } else {
    return 0;
  }
  if (i + len > b.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(b[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The smallest value that needs each length, indexed by `len`. The bytes C0 AF decode to 0x2F,
  // which is below kMin[2] = 0x80, so this overlong '/' is refused.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool validUtf8(std::string_view b) {
  uint32_t cp = 0;
  for (size_t i = 0; i < b.size();) {
    const size_t len = sequenceAt(b, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace

// The result is a view into `target` and must not outlive it. Without a '?' it is empty.
std::string_view QueryText::queryOf(std::string_view target) {
  const size_t q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  const size_t hash = query.find('#');
  return hash == std::string_view::npos ? query : query.substr(0, hash);
}

std::string QueryText::decode(std::string_view s, bool plusIsSpace, bool clean) {
  std::string bytes;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '+' && plusIsSpace) {
      bytes += ' ';
    } else if (c == '%' && i + 1 < s.size() && (s[i + 1] == 'u' || s[i + 1] == 'U')) {
      long unit = hexAt(s, i + 2, 4);
      // Without four hex digits the '%' is kept as it stands, and the characters after it are read
      // on their own.
      if (unit < 0) {
        bytes += c;
        continue;
      }
      // Leaves `i` on the last digit of "%uXXXX"; the loop's own step then moves past it.
      i += 5;
      uint32_t cp = static_cast<uint32_t>(unit);
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        const long low =
            (i + 2 < s.size() && s[i + 1] == '%' && (s[i + 2] == 'u' || s[i + 2] == 'U'))
                ? hexAt(s, i + 3, 4)
                : -1;
        // A high surrogate counts only with a low one right behind it: D83D and DE00 give 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. Otherwise only the high half is replaced, and what
        // follows is not consumed but decoded in the next round.
        if (low >= 0xDC00 && low <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
          i += 6;
        } else {
          cp = kReplacement;
        }
      } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
        cp = kReplacement;
      }
      appendUtf8(bytes, cp);
    } else if (c == '%' && hexAt(s, i + 1, 2) >= 0) {
      // A run of %XX escapes: UTF-8 from browsers and most clients, but the app escapes each
      // character below 256 by its code (Latin-1). A run that is valid UTF-8 is taken as such.
      std::string run;
      while (i < s.size() && s[i] == '%' && hexAt(s, i + 1, 2) >= 0) {
        run += static_cast<char>(hexAt(s, i + 1, 2));
        i += 3;
      }
      --i;  // the loop's ++i steps past the run
      // The run is judged as a whole because one character may span several escapes. %C3%A9 is
      // valid and kept as two bytes; %E9 alone is not, so it is taken as code 0xE9 and written as
      // C3 A9. One bad byte makes the whole run count as Latin-1.
      if (validUtf8(run)) {
        bytes += run;
      } else {
        for (char r : run) appendUtf8(bytes, static_cast<unsigned char>(r));
      }
    } else {
      bytes += c;
    }
  }
  return clean ? cleanText(bytes) : bytes;
}

std::string QueryText::cleanText(std::string_view b) {
  std::string out;
  out.reserve(b.size());
  for (size_t i = 0; i < b.size();) {
    uint32_t cp = 0;
    const size_t len = sequenceAt(b, i, cp);
    // Steps a single byte, so a good sequence right after a bad byte is still found. Each bad byte
    // gives one replacement character.
    if (len == 0) {
      appendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    // Control characters and the two noncharacters are dropped without a replacement, so the text
    // can come out shorter, even empty.
    const bool control = (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0x7F ||
                         cp == 0xFFFE || cp == 0xFFFF;
    if (!control) out.append(b.substr(i, len));
    i += len;
  }
  return out;
}

std::map<std::string, std::string> QueryText::parse(std::string_view text, bool plusIsSpace,
                                                    bool clean) {
  std::map<std::string, std::string> out;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('&', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(begin, end - begin);
    const size_t eq = pair.find('=');
    // Without a '=' `eq` is npos and substr takes the whole pair, so "a" gives key "a" with an
    // empty value. Keys are cleaned even when `clean` is false; that flag is only passed on for
    // values.
    std::string key = decode(pair.substr(0, eq), plusIsSpace);
    std::string value = eq == std::string_view::npos
                            ? std::string()
                            : decode(pair.substr(eq + 1), plusIsSpace, clean);
    // The first occurrence wins, as it does for the app's own readers.
    if (!key.empty()) out.emplace(std::move(key), std::move(value));
    begin = end + 1;
  }
  return out;
}

}  // namespace kvserver
