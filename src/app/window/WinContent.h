#pragma once
// What a window's content may offer beyond being drawn. Content that is not a WinContent
// is simply removed when the window ends.

namespace window {

class WinContent {
 public:
  virtual ~WinContent() = default;
  // Stop whatever it is doing (sound, timers); may be called more than once.
  virtual void end() {}
  // Whether the window should call destroyContent() at its own end.
  virtual bool hasDestroy() const { return false; }
  virtual void destroyContent() {}
};

}  // namespace window
