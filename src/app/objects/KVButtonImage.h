#pragma once
// A vector glyph shown on a KVButton's face. The base draws nothing; each glyph subclass
// clears itself and draws its shape in its up or down colours according to isDown. The
// button reads the glyph's width and height only to centre it, so glyphs that need a fixed
// box redefine them as their drawn size.

#include "objects/KVClip.h"

class KVButtonImage : public KVClip {
 public:
  KVButtonImage() = default;

  // The state the glyph draws itself in.
  bool isDown = false;

  void doIsDown() {
    isDown = true;
    draw();
  }
  void doIsUp() {
    isDown = false;
    draw();
  }
  virtual void draw() {}
};
