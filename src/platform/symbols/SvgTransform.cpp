/*
 * Turns SVG attribute text into numbers, lengths and matrices, and splits matrices into
 * placements. The reading helpers take the position by reference and move it past what they
 * consume, leaving the caller to judge what follows. No state is kept between calls, and malformed
 * text comes back as false or nullopt.
 */
#include "platform/symbols/SvgTransform.h"

#include <charconv>
#include <cmath>
#include <string>

namespace platform {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void skipSpace(std::string_view s, size_t& i) {
  while (i < s.size() && isSpace(s[i])) ++i;
}

void skipSeparator(std::string_view s, size_t& i) {
  skipSpace(s, i);
  if (i < s.size() && s[i] == ',') ++i;
  skipSpace(s, i);
}

// One number at i (locale-independent); advances i past it.
bool readNumber(std::string_view s, size_t& i, double& out) {
  skipSpace(s, i);
  if (i >= s.size()) return false;
  size_t start = i;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  // from_chars takes no sign of its own beyond '-', so parse the magnitude.
  const char* first = s.data() + i;
  const char* last = s.data() + s.size();
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  // A second sign is refused, so "+-5" fails; a lone "+" already sets ec, so *first is not read
  // past the end.
  if (ec != std::errc() || ptr == first || *first == '-' || *first == '+') {
    i = start;
    return false;
  }
  i = static_cast<size_t>(ptr - s.data());
  out = negative ? -v : v;
  // from_chars also accepts "inf" and "nan", which are refused here.
  return std::isfinite(out);
}

}  // namespace

bool SvgTransform::parseNumbers(std::string_view text, double* out, int count) {
  size_t i = 0;
  for (int k = 0; k < count; ++k) {
    // The separator may be empty: "10-5" reads as 10 and -5.
    if (k > 0) skipSeparator(text, i);
    if (!readNumber(text, i, out[k])) return false;
  }
  skipSpace(text, i);
  return i == text.size();
}

std::optional<double> SvgTransform::parseLength(std::string_view text) {
  size_t i = 0;
  double v = 0;
  if (!readNumber(text, i, v)) return std::nullopt;
  // Only trailing space is trimmed: "12mm " parses, "12 mm" does not.
  std::string unit(text.substr(i));
  while (!unit.empty() && isSpace(unit.back())) unit.pop_back();
  if (unit.empty() || unit == "px") return v;
  if (unit == "pt") return v * 96.0 / 72.0;
  if (unit == "pc") return v * 16.0;
  if (unit == "in") return v * 96.0;
  if (unit == "cm") return v * 96.0 / 2.54;
  if (unit == "mm") return v * 96.0 / 25.4;
  return std::nullopt;
}

std::optional<Matrix> SvgTransform::parse(std::string_view s) {
  Matrix result;
  size_t i = 0;
  skipSpace(s, i);
  while (i < s.size()) {
    size_t nameStart = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
    std::string_view name = s.substr(nameStart, i - nameStart);
    skipSpace(s, i);
    if (i >= s.size() || s[i] != '(') return std::nullopt;
    ++i;
    double a[6];
    int n = 0;
    skipSpace(s, i);
    while (i < s.size() && s[i] != ')') {
      // Testing n first keeps a seventh number from being written past a[5].
      if (n == 6 || !readNumber(s, i, a[n])) return std::nullopt;
      ++n;
      skipSeparator(s, i);
    }
    if (i >= s.size()) return std::nullopt;
    ++i;  // ')'
    Matrix m;
    if (name == "matrix" && n == 6) {
      m = {a[0], a[1], a[2], a[3], a[4], a[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      m.tx = a[0];
      m.ty = n == 2 ? a[1] : 0;
    } else if (name == "scale" && (n == 1 || n == 2)) {
      m.a = a[0];
      m.d = n == 2 ? a[1] : a[0];
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      Matrix r = Matrix::fromTransform(0, 0, 1, 1, a[0]);
      if (n == 3) {
        // back acts first, so rotate(90 10 0) leaves the point (10, 0) where it is.
        Matrix to{1, 0, 0, 1, a[1], a[2]}, back{1, 0, 0, 1, -a[1], -a[2]};
        r = to * r * back;
      }
      m = r;
    } else if (name == "skewX" && n == 1) {
      m.c = std::tan(a[0] * M_PI / 180.0);
    } else if (name == "skewY" && n == 1) {
      m.b = std::tan(a[0] * M_PI / 180.0);
    } else {
      return std::nullopt;
    }
    // Right-multiplying makes the last listed transform act first: "translate(10 0) scale(2)"
    // takes x = 1 to 2, then 12.
    result = result * m;
    skipSeparator(s, i);
  }
  return result;
}

double SvgTransform::snap(double v) {
  double r = std::round(v);
  // Adding 0.0 turns negative zero into plain zero, as when v is -1e-8.
  return std::fabs(v - r) < 1e-7 ? r + 0.0 : v;
}

SvgTransform::Placement SvgTransform::decompose(const Matrix& m) {
  Placement p;
  p.x = snap(m.tx);
  p.y = snap(m.ty);
  double sx = std::hypot(m.a, m.b);
  // A collapsed x axis has no angle, and the division by sx below needs it nonzero.
  if (sx == 0) {
    p.scaleX = 0;
    p.scaleY = snap(m.d);
    return p;
  }
  p.scaleX = snap(sx);
  // The determinant over sx puts a mirror into scaleY: scale(-1 1) becomes scaleX 1, scaleY -1,
  // rotation 180.
  p.scaleY = snap((m.a * m.d - m.b * m.c) / sx);
  p.rotation = snap(std::atan2(m.b, m.a) * 180.0 / M_PI);
  return p;
}

}  // namespace platform
