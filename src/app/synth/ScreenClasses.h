#pragma once
// The classes the Computer Room's screen symbol places by name: its knobs ("synth.Knob"),
// its play and stop buttons ("objects.PlayButton", "objects.StopButton") and the export's
// progress bar ("platform.ProgressBar", sized to its box). Registered
// with the symbol library before the screen is made; registering again changes nothing.

namespace synth {

class ScreenClasses {
 public:
  static constexpr const char* kKnob = "synth.Knob";
  static constexpr const char* kPlayButton = "objects.PlayButton";
  static constexpr const char* kStopButton = "objects.StopButton";
  static constexpr const char* kProgressBar = "platform.ProgressBar";

  static void install();
};

}  // namespace synth
