#pragma once
// The classes the Computer Room's screen symbol places by name: its knobs ("synth.Knob")
// and its play and stop buttons ("objects.PlayButton", "objects.StopButton"). Registered
// with the symbol library before the screen is made; registering again changes nothing.

namespace synth {

class ScreenClasses {
 public:
  static constexpr const char* kKnob = "synth.Knob";
  static constexpr const char* kPlayButton = "objects.PlayButton";
  static constexpr const char* kStopButton = "objects.StopButton";

  static void install();
};

}  // namespace synth
