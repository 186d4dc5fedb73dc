/*
 * Converts field markup to StyledText and back. Parser::run() scans for tags, hands the text
 * between them to flushText() for entity decoding, and lets handle() change the current format,
 * with a stack that restores the earlier format when a tag closes. Paragraph ends are held back in
 * pendingBreak_ until something follows, so the last paragraph adds no trailing line break.
 * generate() relies on that rule: it writes one paragraph element per line of text, and the parser
 * puts the breaks back between them.
 */
#include "platform/text/HtmlMarkup.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/text/Utf8.h"

namespace platform {
namespace {

std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

// An entity starting at s[i] == '&': the character and the length consumed, or 0.
std::size_t readEntity(std::string_view s, std::size_t i, char32_t& out) {
  std::size_t semi = s.find(';', i + 1);
  // The semicolon must come within 12 characters of the ampersand, so a lone "&" in ordinary text
  // does not pair with a distant semicolon.
  if (semi == std::string_view::npos || semi - i > 12) return 0;
  std::string_view name = s.substr(i + 1, semi - i - 1);
  if (name.empty()) return 0;
  if (name[0] == '#') {
    bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty()) return 0;
    for (char c : digits)
      if (hex ? !std::isxdigit(static_cast<unsigned char>(c))
              : !std::isdigit(static_cast<unsigned char>(c)))
        return 0;
    unsigned long v = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    // Zero, surrogates and values past the last code point become U+FFFD. A number too large for
    // strtoul comes back as its maximum and ends up here too.
    if (v == 0 || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) v = 0xfffd;
    out = static_cast<char32_t>(v);
    return semi - i + 1;
  }
  static const std::pair<const char*, char32_t> kNamed[] = {{"lt", U'<'},    {"gt", U'>'},
                                                            {"amp", U'&'},   {"quot", U'"'},
                                                            {"apos", U'\''}, {"nbsp", U'\u00a0'}};
  std::string n = lower(name);
  for (auto& [k, v] : kNamed)
    if (n == k) {
      out = v;
      return semi - i + 1;
    }
  return 0;
}

// Plain text with entities decoded and line ends made "\n".
std::u32string decodeText(std::string_view s) {
  std::string bytes;
  bytes.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '&') {
      char32_t e;
      if (std::size_t n = readEntity(s, i, e)) {
        utf8::append(bytes, e);
        // The loop's own ++i consumes the last character of the entity.
        i += n - 1;
        continue;
      }
    }
    if (c == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      c = '\n';
    }
    bytes.push_back(c);
  }
  return utf8::decode(bytes);
}

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  bool selfClosing = false;
  std::vector<std::pair<std::string, std::string>> attrs;  // lower-case names, decoded values

  const std::string* attr(const char* n) const {
    for (auto& [k, v] : attrs)
      if (k == n) return &v;
    return nullptr;
  }
};

// Reads the tag whose '<' is at s[i]; returns the index after its '>' or 0 when the '<'
// does not start a well-formed tag.
std::size_t readTag(std::string_view s, std::size_t i, Tag& tag) {
  std::size_t p = i + 1, n = s.size();
  if (p < n && s[p] == '/') {
    tag.closing = true;
    ++p;
  }
  std::size_t nameStart = p;
  while (p < n && isNameChar(s[p])) ++p;
  // A name must start with a letter, so in "1 < 2" the '<' stays text.
  if (p == nameStart || !std::isalpha(static_cast<unsigned char>(s[nameStart]))) return 0;
  tag.name = lower(s.substr(nameStart, p - nameStart));
  while (p < n) {
    while (p < n && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    if (p >= n) return 0;
    if (s[p] == '>') return p + 1;
    if (s[p] == '/' && p + 1 < n && s[p + 1] == '>') {
      tag.selfClosing = true;
      return p + 2;
    }
    // A second '<' means the first one opened no tag. The caller then shows the first as text and
    // tries again from the next character, so a real tag further on is still found.
    if (s[p] == '<') return 0;
    std::size_t an = p;
    while (p < n && isNameChar(s[p])) ++p;
    if (p == an) {
      // Without this step the loop would stay on the same character for good.
      ++p;  // stray character inside the tag: skip it
      continue;
    }
    std::string name = lower(s.substr(an, p - an));
    std::string value;
    while (p < n && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    if (p < n && s[p] == '=') {
      ++p;
      while (p < n && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
      if (p < n && (s[p] == '"' || s[p] == '\'')) {
        char q = s[p++];
        std::size_t close = s.find(q, p);
        if (close == std::string_view::npos) return 0;
        value = utf8::encode(decodeText(s.substr(p, close - p)));
        p = close + 1;
      } else {
        // An unquoted value runs to the next space or '>', so any '/' before the '>' is part of
        // the value.
        std::size_t vs = p;
        while (p < n && !std::isspace(static_cast<unsigned char>(s[p])) && s[p] != '>') ++p;
        value = utf8::encode(decodeText(s.substr(vs, p - vs)));
      }
    }
    tag.attrs.emplace_back(std::move(name), std::move(value));
  }
  return 0;
}

// Takes one to six hex digits after an optional "#" or "0x" and leaves out untouched on failure.
// The digits are read as one plain number, so "FF" gives 0x0000FF.
bool parseColor(const std::string& v, std::uint32_t& out) {
  std::string_view h(v);
  if (!h.empty() && h[0] == '#')
    h.remove_prefix(1);
  else if (h.size() > 2 && h[0] == '0' && (h[1] == 'x' || h[1] == 'X'))
    h.remove_prefix(2);
  if (h.empty() || h.size() > 6) return false;
  for (char c : h)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  out = static_cast<std::uint32_t>(std::strtoul(std::string(h).c_str(), nullptr, 16));
  return true;
}

// Reads the leading number and ignores what follows it, so "12px" gives 12. Text without a number,
// infinities and NaN are refused and leave out unchanged.
bool parseNumber(const std::string& v, double& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || !std::isfinite(d)) return false;
  out = d;
  return true;
}

const char* alignName(TextFormatAlign a) {
  switch (a) {
    case TextFormatAlign::Center:
      return "center";
    case TextFormatAlign::Right:
      return "right";
    case TextFormatAlign::Justify:
      return "justify";
    default:
      return "left";
  }
}

// The shortest text that reads back as the same number ("%g" alone gave 4.44444e+06 for
// 4444444).
std::string number(double v) {
  char buf[32];
  // Seventeen significant digits are enough for any finite double to read back exactly, so the
  // loop needs no further fallback.
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

class Parser {
 public:
  explicit Parser(const CharFormat& base) : cur_(base) {}

  StyledText run(std::string_view s) {
    // textStart marks the first character not yet flushed. Everything from there to i is plain
    // text, including any '<' that turned out to start no tag.
    std::size_t textStart = 0, i = 0;
    while (i < s.size()) {
      if (s[i] != '<') {
        ++i;
        continue;
      }
      if (s.compare(i, 4, "<!--") == 0) {
        flushText(s.substr(textStart, i - textStart));
        std::size_t e = s.find("-->", i + 4);
        // A comment that is never closed swallows the rest of the input.
        i = e == std::string_view::npos ? s.size() : e + 3;
        textStart = i;
        continue;
      }
      Tag tag;
      std::size_t next = readTag(s, i, tag);
      if (!next) {
        ++i;  // a '<' that starts no tag is shown as typed
        continue;
      }
      flushText(s.substr(textStart, i - textStart));
      handle(tag);
      i = textStart = next;
    }
    flushText(s.substr(textStart));
    // out_ is moved away, so a Parser serves for one run only.
    return std::move(out_);
  }

 private:
  struct Open {
    std::string name;
    CharFormat saved;
  };
  StyledText out_;
  CharFormat cur_;
  std::vector<Open> stack_;
  // Set when a paragraph closes. The line break is written only once text, a br tag or another
  // paragraph follows; at the end of the input it is dropped.
  bool pendingBreak_ = false;

  void newline() { out_.append(U"\n", cur_); }

  void flushText(std::string_view raw) {
    if (raw.empty()) return;
    std::u32string t = decodeText(raw);
    if (t.empty()) return;
    if (pendingBreak_) {
      pendingBreak_ = false;
      newline();
    }
    out_.append(t, cur_);
  }

  void close(const std::string& name) {
    // Searches from the innermost open tag outward. With b and then i open, closing b restores the
    // format from before b and removes both entries, so a later closing i finds nothing and
    // changes nothing.
    for (std::size_t k = stack_.size(); k-- > 0;) {
      if (stack_[k].name != name) continue;
      // Tags left open inside the closed one end with it.
      cur_ = stack_[k].saved;
      stack_.resize(k);
      return;
    }
  }

  void handle(const Tag& tag) {
    const std::string& n = tag.name;
    if (n == "br") {
      if (tag.closing) return;
      // The held-back paragraph end and the br each count: a paragraph "a", then br, then "b"
      // gives "a", an empty line and "b".
      if (pendingBreak_) {
        pendingBreak_ = false;
        newline();
      }
      newline();
      return;
    }
    // Only one break is written here, even when a break is pending. Text that already ends in a
    // line break with none pending gets no second one, so "a", br, paragraph "b" gives two lines,
    // not three.
    if (n == "p" && !tag.closing) {
      // A paragraph starts on a line of its own; the one before it ends with a line break.
      if (pendingBreak_ || (!out_.empty() && out_.text().back() != U'\n')) newline();
      pendingBreak_ = false;
    }
    if (tag.closing) {
      close(n);
      if (n == "p") pendingBreak_ = true;
      return;
    }
    CharFormat f = cur_;
    bool known = true;
    if (n == "b" || n == "strong") {
      f.bold = true;
    } else if (n == "i" || n == "em") {
      f.italic = true;
    } else if (n == "bi") {
      f.bold = f.italic = true;
    } else if (n == "u") {
      f.underline = true;
    } else if (n == "font") {
      if (auto* v = tag.attr("face"); v && !v->empty()) f.font = *v;
      std::uint32_t c;
      if (auto* v = tag.attr("color"); v && parseColor(*v, c)) f.color = c;
      double d;
      if (auto* v = tag.attr("size"); v && parseNumber(*v, d)) {
        // A sign makes the size relative to the enclosing one: "+2" inside size 12 gives 14, and
        // "-2" gives 10. A result of zero or less is ignored and the enclosing size stays.
        bool relative = (*v)[0] == '+' || (*v)[0] == '-';
        double sz = relative ? f.size + d : d;
        if (sz > 0) f.size = sz;
      }
      if (auto* v = tag.attr("letterspacing"); v && parseNumber(*v, d)) f.letterSpacing = d;
    } else if (n == "p") {
      if (auto* v = tag.attr("align")) {
        std::string a = lower(*v);
        if (a == "left")
          f.align = TextFormatAlign::Left;
        else if (a == "center")
          f.align = TextFormatAlign::Center;
        else if (a == "right")
          f.align = TextFormatAlign::Right;
        else if (a == "justify")
          f.align = TextFormatAlign::Justify;
      }
    } else if (n == "textformat") {
      double d;
      if (auto* v = tag.attr("leading"); v && parseNumber(*v, d)) f.leading = d;
    } else {
      known = false;  // span, a, li, …: the text stays, the tag goes
    }
    // An unknown or self-closing tag has no entry on the stack, so it cannot change the format of
    // the text after it.
    if (!known || tag.selfClosing) return;
    // The entry keeps the format from before the tag, so it must be pushed before cur_ is
    // overwritten.
    stack_.push_back({n, cur_});
    cur_ = f;
  }
};

}  // namespace

StyledText HtmlMarkup::parse(std::string_view html, const CharFormat& base) {
  return Parser(base).run(html);
}

std::string HtmlMarkup::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Each pass writes the line [pos, end) as one paragraph. For "a\n" the second pass starts at pos
// 2, the end of the text, and writes an empty paragraph, from which parse() recovers the trailing
// line break. An empty text has no format at 0 and gives an empty string.
std::string HtmlMarkup::generate(const StyledText& st) {
  const std::u32string& t = st.text();
  std::string out;
  std::size_t pos = 0;
  while (pos <= t.size()) {
    std::size_t nl = t.find(U'\n', pos);
    std::size_t end = nl == std::u32string::npos ? t.size() : nl;
    if (pos == t.size() && nl == std::u32string::npos && pos > 0 && t[pos - 1] != U'\n') break;
    const CharFormat* pf = st.formatAt(pos);
    if (!pf) break;
    out += "<p align=\"";
    out += alignName(pf->align);
    out += "\">";
    st.forEachRun([&](std::size_t rb, std::size_t re, const CharFormat& f) {
      // A run may span several lines, so it is cut to the current one. For "ab\ncd" in one run of
      // [0, 5), the passes write [0, 2) and [3, 5), and the line break itself falls in neither.
      std::size_t b = std::max(rb, pos), e = std::min(re, end);
      if (b >= e) return;
      char color[16];
      std::snprintf(color, sizeof color, "#%06X", f.color & 0xffffff);
      out += "<font face=\"" + escape(f.font) + "\" size=\"" + number(f.size) + "\" color=\"" +
             color + "\" letterSpacing=\"" + number(f.letterSpacing) + "\">";
      if (f.bold) out += "<b>";
      if (f.italic) out += "<i>";
      if (f.underline) out += "<u>";
      out += escape(utf8::encode(std::u32string_view(t).substr(b, e - b)));
      if (f.underline) out += "</u>";
      if (f.italic) out += "</i>";
      if (f.bold) out += "</b>";
      out += "</font>";
    });
    out += "</p>";
    if (nl == std::u32string::npos) break;
    pos = nl + 1;
  }
  return out;
}

}  // namespace platform
