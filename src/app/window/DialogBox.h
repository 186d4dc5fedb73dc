#pragma once
// The base of every dialog: a drawing made in advance (its pieces, such as `background`
// and its WinButtons, at fixed places) put into the modal layer's dialog window, which is
// sized around it and centred. Dialogs close themselves with win()->closeWindow(); a
// dialog whose window should fit its drawn background calls fitToBackground().
//
// A second dialog made while one is open shares the window, over the first.

#include <string>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/WeakRef.h"
#include "platform/display/DisplayObject.h"
#include "window/Win.h"
#include "window/WinContent.h"

namespace window {

class DialogBoxManager;

class DialogBox : public KVClip, public WinContent {
 public:
  static constexpr const char* kBackground = "background";

  // The drawing by its symbol name ("" for none), or one prepared by the caller; the
  // layer is the program's one unless given.
  explicit DialogBox(const std::string& drawing, DialogBoxManager* layer = nullptr);
  explicit DialogBox(platform::Ref<platform::DisplayObject> drawing,
                     DialogBoxManager* layer = nullptr);
  ~DialogBox() override;

  // The window the dialog lives in (null without a layer, or once it is gone).
  Win* win() const { return win_.get(); }
  platform::DisplayObject* drawing() const { return drawing_.get(); }
  // A placed piece of the drawing by name, depth first (null: none).
  platform::DisplayObject* piece(const std::string& name) const;
  platform::DisplayObject* background() const { return piece(kBackground); }

  // Sizes the window around a content of w × h and centres it.
  void resizeWindow(double w, double h);
  // resizeWindow with the background piece's size (nothing without one).
  void fitToBackground();

  // WinContent: the window destroys its dialog when it ends.
  bool hasDestroy() const override { return true; }
  void destroyContent() override { destroy(); }
  // Destroys the drawing's own controls and leaves the window.
  void destroy() override;

 protected:
  enum class Kind { Dialog, Alert };
  DialogBox(platform::Ref<platform::DisplayObject> drawing, Kind kind, DialogBoxManager* layer);
  DialogBoxManager* layer() const { return layer_.get(); }
  static platform::Ref<platform::DisplayObject> drawingNamed(const std::string& name);

 private:
  void moveIn(Kind kind);

  platform::Ref<platform::DisplayObject> drawing_;
  platform::WeakRef<DialogBoxManager> layer_;
  // The window holds the dialog, so the dialog only watches the window.
  platform::WeakRef<Win> win_;
};

}  // namespace window
