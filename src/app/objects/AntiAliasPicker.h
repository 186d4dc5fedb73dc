#pragma once
// A settings panel for text rendering drawn as art (symbol "AntiAliasPicker"): a close
// button, two sliders (sharpness and thickness) and the fields for body, sharpness, size
// and thickness. It has no behaviour of its own; owners reach the parts by name.

#include <string>

#include "objects/KVClip.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

class AntiAliasPicker : public KVClip {
 public:
  explicit AntiAliasPicker(const std::string& symbolName = "AntiAliasPicker");
  ~AntiAliasPicker() override;

  // A part of the panel ("btnClose", "sliderSharpness", "sliderThickness", "txtBody",
  // "txtSharpness", "txtSize", "txtThickness"), or null.
  platform::DisplayObject* part(const std::string& name) const;

 private:
  platform::Ref<platform::Symbol> art_;
};
