/*
 * Converts settings to and from text without locale, using from_chars and to_chars; a reader
 * returns nullopt on any mismatch instead of a partial result.
 */
#include "synth/RoomMemory.h"

#include <charconv>
#include <cmath>

namespace synth {

std::optional<double> RoomMemory::number(const std::string& text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  double v = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character it cannot use, so "12x" fails on the end check; it
  // also accepts "inf" and "nan", hence the finite check.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string RoomMemory::numberText(double v) {
  if (v == 0) return "0";  // also −0
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::optional<double> RoomMemory::numberIn(const std::string& text, double lo, double hi) {
  const std::optional<double> v = number(text);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

std::optional<RoomMemory::Cells> RoomMemory::cells(const std::string& text) {
  Cells out{};
  const char* p = text.data();
  const char* end = p + text.size();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) {
      // A comma is required before each value but the first, so a short list fails here.
      if (p == end || *p != ',') return std::nullopt;
      ++p;
    }
    int v = -1;
    auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc() || v < 0 || v >= MatrixSequencer::kNotes) return std::nullopt;
    out[i] = v;
    p = r.ptr;
  }
  // Leftover text, such as a trailing comma or a 33rd value, rejects the whole list.
  if (p != end) return std::nullopt;
  return out;
}

std::string RoomMemory::cellsText(const MatrixSequencer& seq) {
  std::string s;
  for (int i = 0; i < MatrixSequencer::kSteps; ++i) {
    if (i > 0) s += ',';
    s += std::to_string(seq.stepCell(i));
  }
  return s;
}

}  // namespace synth
