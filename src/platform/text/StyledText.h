#pragma once
// Text with a format per character, kept as runs. Indices are character (code point)
// indices; ranges are [begin, end) and are clamped to the text.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/CharFormat.h"

namespace platform {

struct FormatRun {
  std::size_t length = 0;
  CharFormat format;
  bool operator==(const FormatRun&) const = default;
};

class StyledText {
 public:
  const std::u32string& text() const { return text_; }
  const std::vector<FormatRun>& runs() const { return runs_; }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  void clear();
  // Appends text in one format.
  void append(std::u32string_view s, const CharFormat& f);
  // Replaces [begin, end) by s, which takes the format f.
  void replace(std::size_t begin, std::size_t end, std::u32string_view s, const CharFormat& f);
  // Writes the set fields of f over the characters of [begin, end).
  void applyFormat(std::size_t begin, std::size_t end, const TextFormat& f);
  // Writes the set fields of f over every character.
  void applyFormatToAll(const TextFormat& f) { applyFormat(0, size(), f); }

  // The format of character i (the last one past the end); null for an empty text.
  const CharFormat* formatAt(std::size_t i) const;
  // The fields that are the same for every character of [begin, end).
  TextFormat rangeFormat(std::size_t begin, std::size_t end) const;
  // Calls fn(begin, end, format) for each run in order.
  void forEachRun(const std::function<void(std::size_t, std::size_t, const CharFormat&)>& fn) const;

  bool operator==(const StyledText& o) const { return text_ == o.text_ && runs_ == o.runs_; }

 private:
  std::u32string text_;
  std::vector<FormatRun> runs_;
  // Splits so that a run boundary falls at i; returns the index of the run starting there.
  std::size_t splitAt(std::size_t i);
  void normalize();
};

}  // namespace platform
