/*
 * Reads a request head line by line from the bytes received so far. Nothing is kept between calls:
 * while the head is unfinished the answer is NeedMore, and the next call with more bytes starts
 * again at the request line. Header lines only set counters and flags; how the body is framed is
 * decided after the empty line, when all of them are known.
 */
#include "server/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace kvserver {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

RequestHead::Result refused(int status) {
  RequestHead::Result r;
  r.state = RequestHead::Result::State::Refused;
  r.status = status;
  return r;
}

}  // namespace

RequestHead::Result RequestHead::examine(std::string_view data, const Limits& limits) {
  Result r;
  size_t at = 0;
  size_t lines = 0;
  int lengths = 0;
  bool chunked = false;
  bool otherCoding = false;
  std::string_view method;
  for (;;) {
    const size_t eol = data.find('\n', at);
    if (eol == std::string_view::npos) {
      // An unfinished line: refuse as soon as it cannot fit any more.
      if (lines == 0 && data.size() > limits.maxLineBytes) return refused(414);
      if (data.size() > limits.maxHeadBytes) return refused(431);
      return r;
    }
    // A head may arrive in one piece, so the size is checked on finished lines as well; `eol + 1`
    // counts the newline itself.
    if (eol + 1 > limits.maxHeadBytes) return refused(lines == 0 ? 414 : 431);
    std::string_view line = data.substr(at, eol - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = eol + 1;
    if (lines == 0) {
      if (line.size() > limits.maxLineBytes) return refused(414);
      const size_t space = line.find(' ');
      if (space == 0 || space == std::string_view::npos) return refused(400);
      method = line.substr(0, space);
      ++lines;
      continue;
    }
    if (line.empty()) break;
    // `lines` includes the request line, hence the + 1: with a limit of 100, the 101st header
    // makes it 102 and is refused.
    if (++lines > limits.maxHeaderLines + 1) return refused(431);
    // Folded lines and space before the colon are refused, as the standard asks: another server on
    // the way could read them differently from us.
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || line.front() == ' ' ||
        line.front() == '\t' || line[colon - 1] == ' ' || line[colon - 1] == '\t') {
      return refused(400);
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (sameName(name, "Content-Length")) {
      uint64_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the first character that is not a digit, so the end must be reached
      // too: "12x", "+5" and "5, 5" are refused, as is a number too big for 64 bits.
      if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
        return refused(400);
      }
      r.bodyBytes = static_cast<size_t>(n);
      ++lengths;
    } else if (sameName(name, "Transfer-Encoding")) {
      // The value must be exactly "chunked". A list such as "gzip, chunked", or a second chunked
      // header, counts as another coding and ends in 501.
      if (sameName(value, "chunked") && !chunked) {
        chunked = true;
      } else {
        otherCoding = true;
      }
    } else if (sameName(name, "Range")) {
      // Stored as an offset from the start of `data`, not a pointer, so it stays usable when the
      // caller's buffer moves.
      r.rangeNames.push_back(static_cast<size_t>(line.data() - data.data()));
    } else if (sameName(name, "Expect")) {
      r.expectContinue = sameName(value, "100-continue");
    }
  }
  // Two lengths, or a length beside chunked coding, are how requests are smuggled past a proxy
  // that reads the other one.
  if (lengths > 1 || (lengths == 1 && (chunked || otherCoding))) return refused(400);
  if (otherCoding) return refused(501);
  r.state = Result::State::Complete;
  // `at` is just past the empty line; bytes in `data` from there on are not part of the head.
  r.headBytes = at;
  r.body = chunked ? Body::Chunked : lengths == 1 ? Body::Length : Body::None;
  // These methods must state their body length. "Content-Length: 0" is enough, since it sets
  // `lengths` to 1 and the body to Body::Length.
  if (r.body == Body::None && (method == "POST" || method == "PUT" || method == "PATCH")) {
    return refused(411);
  }
  return r;
}

}  // namespace kvserver
