#pragma once
// The base of the art buttons: a symbol with numbered looks (1 up, 2 over or on, 3 down),
// one pointer target with a hand pointer over it. Subclasses decide when each look shows.

#include <string>

#include "objects/KVClip.h"
#include "platform/symbols/Symbol.h"
#include "platform/core/Ref.h"

class LookButton : public KVClip {
 public:
  int look() const;  // 0 when the art is missing

 protected:
  explicit LookButton(const std::string& symbolName);
  void showLook(int n);
  platform::Ref<platform::Symbol> art_;
};
