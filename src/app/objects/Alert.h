#pragma once
// A full-stage message overlay: a dimmed backdrop over everything with a grey box holding
// the centred message. It shows itself on top of the stage as it is made, lays itself out
// again on the hub's KVEvent::RESIZE (heard on the stage), and closes on a click anywhere on it,
// raising KVEvent::COMPLETE first. The scrolling form shows the message in a scroll area half the
// stage in size, for long texts. Subclasses put buttons into buttonHolder().

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Subscription.h"
#include "platform/text/TextField.h"
#include "ui/ScrollContainer.h"
#include "platform/core/Ref.h"

namespace platform {
class Stage;
}

class Alert : public KVClip {
 public:
  static constexpr int kBoxMargin = 50;  // between the message and the box's edge
  static constexpr double kBackdropAlpha = 0.75;

  // message is markup.
  explicit Alert(const std::string& message = "", bool scrolling = false);
  ~Alert() override;

  int fontSize = 20;  // design size of the message
  std::string fontColor = "ffffff";
  std::string boxColor = "515151";

  // Raises KVEvent::COMPLETE, then closes.
  virtual void doClick();
  // Backdrop over the whole stage, message and box centred, button row below the message.
  virtual void resize();
  // Stops listening (click and resize), leaves the stage, destroys the scroll area and
  // takes every child away. A closed overlay is not used again.
  void destroy() override;

  bool scrolling() const { return static_cast<bool>(scrollArea_); }
  bool closed() const { return closed_; }

  KVClip* background() const { return background_.get(); }
  KVClip* box() const { return box_.get(); }
  // The message of a plain alert (null in the scrolling form).
  platform::TextField* tf() const { return tf_.get(); }
  // The message area of the scrolling form (null in the plain one).
  ui::ScrollContainer* scrollArea() const { return scrollArea_.get(); }
  KVClip* buttonHolder() const { return buttonHolder_.get(); }

 protected:
  // closeOnClick false: only the subclass's own buttons answer the overlay.
  Alert(const std::string& message, bool scrolling, bool closeOnClick);
  platform::Stage* overlayStage() const;

 private:
  platform::Ref<KVClip> background_;
  platform::Ref<KVClip> box_;
  platform::Ref<platform::TextField> tf_;
  platform::Ref<ui::ScrollContainer> scrollArea_;
  platform::Ref<KVClip> buttonHolder_;
  bool closed_ = false;
  platform::Subscription clickSub_;
  platform::Subscription resizeSub_;
};
