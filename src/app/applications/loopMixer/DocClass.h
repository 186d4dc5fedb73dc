#pragma once
// The Mixer/Recorder's root: it puts itself on the stage above the hub (the hub then moves
// it below its top bar), shares the server's base address with the tool, makes sure a
// latency value is stored, and holds the screen.

#include "applications/DocClassBase.h"
#include "platform/core/Ref.h"

namespace platform {
class Stage;
}

namespace loopMixer {

class LoopMixer2;

class DocClass : public DocClassBase {
 public:
  static constexpr const char* kDefaultLatency = "10";

  explicit DocClass(platform::Stage* stage);
  ~DocClass() override;

  LoopMixer2* loopMixer() const { return loopMixer_.get(); }

  // Moving the root (the hub does, below its bar) lays the screen out again.
  void setY(double v) override;

  void destroy() override;

 private:
  platform::Ref<LoopMixer2> loopMixer_;
};

}  // namespace loopMixer
