#pragma once
// Drives a headless stage the way a person would: press, release, move, click, wheel,
// keys and typing, advancing time, pulling audio, feeding the microphone, and looking at
// the pixels. Tests create one Driver each; it owns the stage for its lifetime.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"

namespace platform::testing {

class Driver {
 public:
  explicit Driver(int width = 1280, int height = 800);

  Stage& stage() { return backend_.stage(); }
  HeadlessBackend& backend() { return backend_; }
  // What the app asked of the device (addresses opened, chooser requests, screen) and the
  // answers it will get.
  HeadlessDeviceServices& device() { return backend_.services(); }
  double now() const { return backend_.now(); }

  void press(double x, double y);
  void release();  // where the pointer is
  void release(double x, double y);
  void move(double x, double y);
  void click(double x, double y);
  // Clicks the centre of the object's bounds on the stage.
  void click(const DisplayObject& o);
  Point centreOf(const DisplayObject& o) const;
  void wheel(double x, double y, int delta);
  // Key press and release of a system key code; with modifiers held around it.
  void key(unsigned keyCode, bool shift = false, bool ctrl = false, bool alt = false);
  void keyDown(unsigned keyCode);
  void keyUp(unsigned keyCode);
  // Text as the keyboard would deliver it to the focused field.
  void type(const std::string& utf8);
  void deactivate() { stage().deactivate(); }
  void resize(int width, int height) { backend_.resize(width, height); }

  void advance(double ms) { backend_.advance(ms); }
  bool runUntil(const std::function<bool()>& done, double maxRealMs = 10000) {
    return backend_.runUntil(done, maxRealMs);
  }
  bool settle(double maxRealMs = 10000) { return backend_.settle(maxRealMs); }

  // Mixed output of the audio engine, interleaved stereo.
  std::vector<float> pullAudio(int frames);
  // Mono samples into the headless microphone.
  void feedMicrophone(const std::vector<float>& samples);

  bool writePng(const std::string& path) { return backend_.writePng(path); }
  std::uint32_t pixel(int x, int y) { return backend_.pixel(x, y); }
  // 0xRRGGBB of a pixel (alpha dropped).
  std::uint32_t rgb(int x, int y) { return pixel(x, y) & 0xffffff; }

 private:
  HeadlessBackend backend_;
  double px_ = 0, py_ = 0;
};

}  // namespace platform::testing
