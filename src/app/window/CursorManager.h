#pragma once
// The toolkit's own resize arrows: every live window keeps an entry in the cursor registry
// with the resize zone under the pointer (a CursorCode), and once a frame the manager shows
// the arrow for the last entry with a zone (or the running resize's, whatever the registry
// says) at the pointer, hiding the system pointer while an arrow shows.
//
// One per program (a runtime slot). init() must run before any window is made; windows
// register themselves when they are made and leave the registry when they end.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/core/WeakRef.h"
#include "platform/display/Container.h"
#include "platform/display/DisplayObject.h"

namespace platform {
class Runtime;
}

namespace window {

class Win;

class CursorManager {
 public:
  static CursorManager& instance();

  // Creates the four arrows hidden and transparent to the pointer on top of the holder's
  // children and starts the tick. Again after destroy() starts afresh.
  void init(platform::Container& holder);
  bool initialised() const { return !holder_.expired(); }
  // The holder the arrows are drawn in (null before init, after destroy or once it is gone).
  platform::Container* holder() const { return holder_.get(); }
  // Stops the tick, removes the arrows, drops the registry and shows the system pointer.
  void destroy();

  // The registry, kept by the windows themselves.
  void addWindow(Win& win);
  void removeWindow(Win& win);
  void setCode(Win& win, int code);
  int codeOf(const Win& win) const;  // 0 for a window not registered
  bool isRegistered(const Win& win) const;

  // Set by a window while it is resized, with the resize's code.
  void setResizing(bool on, int code);
  bool resizing() const { return resizing_; }
  int resizingCursor() const { return resizingCursor_; }

  // The per-frame tick (bound to the holder by init; public for tests).
  void cursorOnEnterFrame();
  // The code last shown (0: no arrow) and the arrows.
  int shownCode() const { return shownCode_; }
  platform::DisplayObject* verticalArrow() const { return va_.get(); }
  platform::DisplayObject* horizontalArrow() const { return ha_.get(); }
  platform::DisplayObject* slashArrow() const { return sa_.get(); }
  platform::DisplayObject* backslashArrow() const { return bsa_.get(); }

 private:
  friend class platform::Runtime;
  CursorManager() = default;
  ~CursorManager();

  struct Entry {
    Win* win;
    int code;
  };
  Entry* find(const Win& win);
  const Entry* find(const Win& win) const;
  void showSystemPointer(bool show);

  std::vector<Entry> windows_;
  // Weak: the holder belongs to the screen that made it and may end before the runtime.
  platform::WeakRef<platform::Container> holder_;
  platform::Ref<platform::DisplayObject> va_, ha_, sa_, bsa_;
  bool resizing_ = false;
  int resizingCursor_ = 0;
  int shownCode_ = 0;
  double x1_ = 0, y1_ = 0;
  platform::Subscription tick_;
};

}  // namespace window
