#pragma once
// The modal layer above the window stack: at most one dialog window and one alert window,
// with a translucent blocker behind them that takes every press meant for what lies
// beneath. While both are open the blocker lies between them (dialog, blocker, alert), so
// an alert also shuts its dialog off until it is dismissed.
//
// Both windows are "xp" windows owned by the layer; however they close (their close
// button, their content's win->closeWindow(), or the layer's closeWindow), the layer
// learns of it and puts the blocker where it belongs.
//
// The layer made last is the program's one (instance()); dialogs and alerts find it there.

#include <optional>
#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/display/Container.h"
#include "window/Win.h"
#include "window/WindowOwner.h"

namespace window {

class DialogBoxManager : public KVClip, public WindowOwner {
 public:
  static constexpr double kLockWidth = 4000, kLockHeight = 3000;
  static constexpr double kLockAlpha = 0.2;
  static constexpr const char* kLockColour = "000000";
  static constexpr const char* kBackgroundColour = "ece9d8";

  DialogBoxManager();
  ~DialogBoxManager() override;

  // The layer made last, while it lives (null before any or once it is destroyed).
  static DialogBoxManager* instance();

  // The dialog window, made (shown, on top, centred) when there is none.
  platform::Ref<Win> newDialogBox();
  // The alert window, made when there is none; above an open dialog it comes with the
  // blocker between the two.
  platform::Ref<Win> newAlertBox();

  // Closes w (null: the dialog window) and moves or hides the blocker; closing when
  // nothing is open only hides it.
  void closeWindow(Win* w = nullptr);
  // Centres w (null: the dialog window) on the stage in the desktop's zoomed units.
  void centerWindow(Win* w = nullptr);

  // WindowOwner: modal windows do not reorder, so activation does nothing.
  void makeActive(const std::string& name, const std::optional<std::string>& leave) override;
  void closeWindow(Win& win) override;

  // A width × height rectangle of the colour.
  static platform::Ref<platform::Container> fill(double width = 10, double height = 10,
                                                 const std::string& colour = "000000");

  Win* dialogWindow() const { return win_.get(); }
  Win* alertWindow() const { return alertWin_.get(); }
  KVClip* lockBtn() const { return lockBtn_.get(); }

  // Closes both windows and leaves the desktop.
  void destroy() override;

 private:
  platform::Ref<Win> makeWindow(bool dialog);
  // Puts the blocker directly beneath the dialog window.
  void lockUnder(Win& w);

  platform::Ref<KVClip> lockBtn_;
  platform::Ref<Win> win_, alertWin_;
};

}  // namespace window
