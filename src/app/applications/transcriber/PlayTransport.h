#pragma once
// The transport row of a song's unit: Stop, Play, Rewind, Fast forward and Full rewind,
// 70 × 70 each from x = 0, every one with its glyph and, under it, the key that does the
// same. Presses become plain events of the types below, raised on the transport; the owner
// handles the keys itself. Play is a toggle that shows whether the song plays.

#include <vector>

#include "objects/KVButton.h"
#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace objects {

class PlayTransport : public KVClip {
 public:
  static constexpr const char* STOP = "stop";
  static constexpr const char* PLAY = "play";
  static constexpr const char* RW = "rewind";
  static constexpr const char* FF = "fastForward";
  static constexpr const char* FULL_RW = "fullRewind";

  static constexpr double kButtonSize = 70;
  static constexpr double kLabelSize = 20;
  static constexpr double kHintSize = 20;
  static constexpr double kHintGap = 6;

  PlayTransport();
  ~PlayTransport() override;

  // Sends "stop" and shows Play up.
  void doStop(platform::Event* e = nullptr);
  // A press of Play (an event) sends "play"; a call without one only shows Play down, for
  // playback started by other means.
  void doPlay(platform::Event* e = nullptr);
  void doRW(platform::Event* e = nullptr);
  void doFF(platform::Event* e = nullptr);
  void doFullRW(platform::Event* e = nullptr);

  bool playing() const { return btnPlay_ && btnPlay_->isDown; }

  KVButton* btnStop() const { return btnStop_.get(); }
  KVButton* btnPlay() const { return btnPlay_.get(); }
  KVButton* btnRW() const { return btnRW_.get(); }
  KVButton* btnFF() const { return btnFF_.get(); }
  KVButton* btnFullRewind() const { return btnFullRewind_.get(); }
  // The key hints, in button order.
  const std::vector<platform::Ref<KVTextField>>& hints() const { return hints_; }

  void destroy() override;

 private:
  platform::Ref<KVButton> makeButton(double x, const char* up, const char* down, const char* border,
                                     platform::Ref<KVButtonImage> glyph, const char* hint);
  void send(const char* type);

  platform::Ref<KVButton> btnStop_, btnPlay_, btnRW_, btnFF_, btnFullRewind_;
  std::vector<platform::Ref<KVTextField>> hints_;
  std::vector<platform::Subscription> subs_;
};

}  // namespace objects
