/*
 * Keeps a text and its formats in step by editing run lengths along with the characters. Edits
 * split runs at both ends of the range with splitAt(), change the whole runs between, and call
 * normalize() to merge equal neighbours. Between calls the run lengths add up to the text size and
 * adjacent runs differ in format, which lets operator== compare run lists directly.
 */
#include "platform/text/StyledText.h"

#include <algorithm>

namespace platform {

void StyledText::clear() {
  text_.clear();
  runs_.clear();
}

void StyledText::append(std::u32string_view s, const CharFormat& f) {
  replace(size(), size(), s, f);
}

std::size_t StyledText::splitAt(std::size_t i) {
  std::size_t pos = 0;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    if (pos == i) return r;
    std::size_t end = pos + runs_[r].length;
    // i lies strictly inside this run, so both halves are non-empty. Run lengths 5 split at 2
    // become 2 and 3.
    if (i < end) {
      FormatRun tail{end - i, runs_[r].format};
      runs_[r].length = i - pos;
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(tail));
      return r + 1;
    }
    pos = end;
  }
  return runs_.size();
}

void StyledText::normalize() {
  std::vector<FormatRun> out;
  out.reserve(runs_.size());
  for (auto& r : runs_) {
    if (r.length == 0) continue;
    if (!out.empty() && out.back().format == r.format)
      out.back().length += r.length;
    else
      out.push_back(std::move(r));
  }
  runs_ = std::move(out);
}

void StyledText::replace(std::size_t begin, std::size_t end, std::u32string_view s,
                         const CharFormat& f) {
  begin = std::min(begin, size());
  // begin is clamped first, because std::clamp needs a lower bound no greater than the upper one.
  end = std::clamp(end, begin, size());
  std::size_t first = splitAt(begin);
  // Splitting at end only adds a run after first, so first stays valid. f is copied after these
  // splits, so it must not refer to a format inside runs_.
  std::size_t last = splitAt(end);
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
              runs_.begin() + static_cast<std::ptrdiff_t>(last));
  if (!s.empty())
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), FormatRun{s.size(), f});
  text_.replace(begin, end - begin, s);
  normalize();
}

void StyledText::applyFormat(std::size_t begin, std::size_t end, const TextFormat& f) {
  begin = std::min(begin, size());
  end = std::clamp(end, begin, size());
  if (begin == end) return;
  std::size_t first = splitAt(begin);
  std::size_t last = splitAt(end);
  for (std::size_t r = first; r < last; ++r) runs_[r].format = runs_[r].format.with(f);
  normalize();
}

// The pointer refers into runs_ and holds only until the next edit.
const CharFormat* StyledText::formatAt(std::size_t i) const {
  if (runs_.empty()) return nullptr;
  std::size_t pos = 0;
  for (auto& r : runs_) {
    pos += r.length;
    if (i < pos) return &r.format;
  }
  return &runs_.back().format;
}

TextFormat StyledText::rangeFormat(std::size_t begin, std::size_t end) const {
  begin = std::min(begin, size());
  end = std::clamp(end, begin, size());
  if (begin == end) {
    const CharFormat* f = formatAt(begin);
    return f ? f->toTextFormat() : TextFormat();
  }
  TextFormat out;
  bool first = true;
  forEachRun([&](std::size_t rb, std::size_t re, const CharFormat& cf) {
    if (re <= begin || rb >= end) return;
    TextFormat t = cf.toTextFormat();
    if (first) {
      out = t;
      first = false;
      return;
    }
    auto keep = [](auto& a, const auto& b) {
      // A field once cleared stays cleared, since later runs can only reset it. A bold and a plain
      // run, both of size 12, give size 12 and no bold value.
      if (a != b) a.reset();
    };
    keep(out.font, t.font);
    keep(out.size, t.size);
    keep(out.color, t.color);
    keep(out.bold, t.bold);
    keep(out.italic, t.italic);
    keep(out.underline, t.underline);
    keep(out.align, t.align);
    keep(out.leading, t.leading);
    keep(out.letterSpacing, t.letterSpacing);
  });
  return out;
}

void StyledText::forEachRun(
    const std::function<void(std::size_t, std::size_t, const CharFormat&)>& fn) const {
  std::size_t pos = 0;
  for (auto& r : runs_) {
    fn(pos, pos + r.length, r.format);
    pos += r.length;
  }
}

}  // namespace platform
