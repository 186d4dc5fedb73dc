#pragma once
// The stack of ordinary windows of one toolkit application. New windows come in the
// configured skin at cascading positions and go on top; exactly one shows as active;
// pressing a window that is not the active one raises it, and nothing else reorders them.
// Every frame while on the stage it notes the topmost window under the pointer.
//
// Dialogs and alerts live in a layer of their own above the stack.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/core/WeakRef.h"
#include "platform/display/Point.h"
#include "window/ApplicationWindows.h"
#include "window/Win.h"
#include "window/WindowOwner.h"

namespace window {

class WindowManager : public KVClip, public WindowOwner {
 public:
  static constexpr int kPositions = 15;
  static constexpr int kRunLength = 5;
  static constexpr const char* kNamePrefix = "window";

  WindowManager();
  ~WindowManager() override;

  // The skin of every new window of every stack ("xp" until set); program-wide.
  static std::string winType();
  static void setWinType(const std::string& type);

  // A new window named "window1", "window2", … at the next cascade position, on top and
  // active.
  platform::Ref<Win> newWindow();

  // WindowOwner. makeActive does nothing when `name` is already active; otherwise the
  // window named `name` shows active (and is raised, unless it is `leave`), all others
  // inactive.
  void makeActive(const std::string& name, const std::optional<std::string>& leave) override;
  // Takes the window off the stack (the window destroys itself afterwards).
  void closeWindow(Win& win) override;

  // The first window in creation order that shows active, or null.
  Win* activeWindow() const;
  // The topmost window whose rectangle holds the stage pointer; with a name, that window
  // only if it is the one so named, else null.
  Win* isTop(const std::optional<std::string>& name = std::nullopt) const;
  // isTop() as of the last frame.
  Win* topWindow() const { return topWindow_.get(); }
  // Name of the window last made active (none before any).
  const std::optional<std::string>& isActiveName() const { return isActive_; }

  // Stops every window's content (and, through applications shown in windows, theirs) and
  // this stack's tick. The windows stay.
  void closeAllWindows();
  // Stops the per-frame tick.
  void removeListeners();
  // Destroys every window, stops the tick and shuts the cursor manager down.
  void destroy() override;

  const std::vector<std::pair<std::string, platform::Ref<Win>>>& windows() const {
    return windows_;
  }
  int windowCount() const { return windowCount_; }
  const std::array<platform::Point, kPositions>& positions() const { return positions_; }
  int position() const { return position_; }
  double positionSpacing = 25;
  bool ticking() const { return tick_.active(); }

 private:
  void startTick();
  void doEnterFrame();
  // The application shown in the window, if any.
  static ApplicationWindows* applicationIn(const Win& win);

  std::vector<std::pair<std::string, platform::Ref<Win>>> windows_;
  int windowCount_ = 0;
  std::array<platform::Point, kPositions> positions_{};
  int position_ = -1;
  std::optional<std::string> isActive_;
  platform::WeakRef<Win> topWindow_;
  bool listening_ = true;
  platform::Subscription addedSub_, tick_;
};

}  // namespace window
