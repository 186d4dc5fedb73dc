/*
 * Turns a test's actions into calls on the backend's stage. Most actions end with advance(0),
 * which lets the backend take a step without moving time on; move() leaves that to its caller. The
 * last pointer position is kept in px_ and py_, so release() without arguments lets go where the
 * pointer was left.
 */
#include "platform/testing/Driver.h"

#include "platform/backend/headless/HeadlessAudio.h"
#include "platform/core/AppLoop.h"

namespace platform::testing {

Driver::Driver(int width, int height) : backend_(width, height) {}

void Driver::press(double x, double y) {
  // Moves first, so the stage knows the pointer's place before the button goes down.
  move(x, y);
  stage().pointerDown(x, y);
  advance(0);
}

void Driver::release() {
  release(px_, py_);
}

void Driver::release(double x, double y) {
  px_ = x;
  py_ = y;
  stage().pointerUp(x, y);
  advance(0);
}

void Driver::move(double x, double y) {
  px_ = x;
  py_ = y;
  stage().pointerMove(x, y);
}

void Driver::click(double x, double y) {
  press(x, y);
  release(x, y);
}

Point Driver::centreOf(const DisplayObject& o) const {
  // Bounds are asked for in stage coordinates, which the pointer calls use: x 10 and width 40 give
  // a centre of 30.
  Rect b = o.getBounds(&const_cast<Driver*>(this)->stage());
  return {b.x + b.width / 2, b.y + b.height / 2};
}

void Driver::click(const DisplayObject& o) {
  Point c = centreOf(o);
  click(c.x, c.y);
}

void Driver::wheel(double x, double y, int delta) {
  move(x, y);
  stage().wheel(x, y, delta);
  advance(0);
}

void Driver::keyDown(unsigned keyCode) {
  stage().keyDown(keyCode);
  advance(0);
}

void Driver::keyUp(unsigned keyCode) {
  stage().keyUp(keyCode);
  advance(0);
}

void Driver::key(unsigned keyCode, bool shift, bool ctrl, bool alt) {
  stage().setModifiers(shift, ctrl, alt);
  stage().keyDown(keyCode);
  stage().keyUp(keyCode);
  // Cleared so that the modifiers do not leak into the next key or click.
  stage().setModifiers(false, false, false);
  advance(0);
}

std::vector<float> Driver::pullAudio(int frames) {
  // Two floats for each frame, left and right: 256 frames give 512 values. Zero or a negative
  // count gives an empty vector.
  std::vector<float> out(static_cast<std::size_t>(frames > 0 ? frames : 0) * 2);
  if (frames > 0) HeadlessAudio::pull(out.data(), frames);
  return out;
}

void Driver::feedMicrophone(const std::vector<float>& samples) {
  HeadlessAudio::feedMicrophone(samples.data(), static_cast<int>(samples.size()));
  advance(0);
}

void Driver::type(const std::string& utf8) {
  stage().textInput(utf8);
  advance(0);
}

}  // namespace platform::testing
