#pragma once
// How the Computer Room's settings read and write as stored texts. Reading is strict: a
// text that is not exactly what the writer makes gives nothing, and the caller keeps the
// control's start value.

#include <array>
#include <optional>
#include <string>

#include "synth/MatrixSequencer.h"

namespace synth {

class RoomMemory {
 public:
  using Cells = std::array<int, MatrixSequencer::kSteps>;

  // The whole text as a finite decimal number.
  static std::optional<double> number(const std::string& text);
  // The shortest decimal that reads back as the same number.
  static std::string numberText(double v);
  // The number when it lies within lo..hi.
  static std::optional<double> numberIn(const std::string& text, double lo, double hi);

  // 32 cell indices 0..12 (12 is the top row), comma-separated.
  static std::optional<Cells> cells(const std::string& text);
  static std::string cellsText(const MatrixSequencer& seq);
};

}  // namespace synth
