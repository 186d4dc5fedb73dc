#pragma once
// The in-app debug console: a small floating window of diagnostic lines, newest first.
// Every diagnostic line of the app goes through doTrace(), which also writes it to the
// developer log.
//
// The console is made hidden on first use (in the hub) and collects lines from then on,
// also while it is hidden. "Show Debugger" on the settings screen shows it on top of the
// stage. It is dragged by its title bar, collapsed to the title bar by the minimize button
// or a double press on the bar, resized by its corner handle (never below 100 × 50),
// paused (lines written meanwhile are lost to it), cleared and closed. Its title bar never
// leaves the stage: a drag stops at the edges, a smaller window pulls it back in, and
// show() brings it back into view.
//
// Its parts are drawn in unscaled units inside a holder scaled by the app's scale factor
// taken when the console is made.

#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/Container.h"
#include "platform/core/Ref.h"

namespace platform {
class ScrollPane;
class Stage;
class TextField;
}  // namespace platform

class Tracer : public platform::Container {
 public:
  static constexpr std::size_t kMaxText = 10000;  // characters kept, newest first
  // Unscaled geometry of the window.
  static constexpr double kWidth = 300;
  static constexpr double kBarHeight = 18;
  static constexpr double kBodyHeight = 160;
  static constexpr double kButtonSize = 18;
  static constexpr double kMinWidth = 100;
  static constexpr double kMinHeight = 50;
  // Two presses on the title bar closer than this toggle collapsed.
  static constexpr double kDoublePressMs = 300;
  static constexpr double kStartX = 0;
  static constexpr double kStartY = 200;

  // The console, made hidden on first use (and put in the hub when there is one).
  static Tracer& instance();
  // Ends the console (with the hub it lived in); the next instance() makes a new one.
  static void destroyInstance();
  ~Tracer() override;

  // Writes the line to the developer log and, unless paused, on top of the log text.
  // Never fails.
  void doTrace(const std::string& line);
  // Visible with its content, on top of the stage (above overlays), its title bar on the
  // stage.
  void show();
  // Visible with its content, where it is.
  void unhide();
  void hide();

  bool isPaused = false;
  // The collected text: newest line first, kMaxText characters at most.
  const std::string& logText() const { return logText_; }
  // Empties the log text (the clear button).
  void clear();

  // Window state, in unscaled units.
  bool collapsed() const { return collapsed_; }
  void setCollapsed(bool c);
  double consoleWidth() const { return width_; }
  double consoleHeight() const { return kBarHeight + bodyHeight_; }
  double scale() const { return scale_; }
  bool dragging() const { return dragging_; }
  bool resizing() const { return resizing_; }

  // Parts, for the owner and for tests.
  platform::Container* holder() const { return holder_.get(); }
  platform::Container* titleBar() const { return titleBar_.get(); }
  platform::Container* closeButton() const { return btnClose_.get(); }
  platform::Container* pauseButton() const { return btnPause_.get(); }
  platform::Container* minimizeButton() const { return btnMinimize_.get(); }
  platform::Container* clearButton() const { return btnClear_.get(); }
  platform::Container* resizeHandle() const { return resizeHandle_.get(); }
  platform::ScrollPane* scrollPane() const { return pane_.get(); }
  // The text the window shows, read back from its fields (newest line first).
  std::string shownText() const;

 private:
  Tracer();

  double scale_ = 1;
  double width_ = kWidth;
  double bodyHeight_ = kBodyHeight;
  bool collapsed_ = false;
  bool dragging_ = false;
  bool resizing_ = false;
  // The window shows an older text than logText_ (it catches up when it is shown).
  bool viewStale_ = false;
  double lastPressMs_ = -std::numeric_limits<double>::infinity();
  double lastMouseX_ = 0, lastMouseY_ = 0;
  double dragOffsetX_ = 0, dragOffsetY_ = 0;
  std::string logText_;

  platform::Ref<platform::Container> holder_;
  platform::Ref<platform::Container> titleBar_;
  platform::Ref<platform::TextField> title_;
  platform::Ref<platform::Container> background_;
  platform::Ref<platform::ScrollPane> pane_;
  // The log in the window: the text in pieces of whole lines, newest first, stacked in
  // lines_. Laying out a long text is slow; a new line only lays out the newest piece.
  struct Piece {
    platform::Ref<platform::TextField> field;
    std::string text;  // its lines, each with its line feed (the oldest may be cut)
    std::size_t chars = 0;
  };
  platform::Ref<platform::Container> lines_;
  std::deque<Piece> pieces_;
  platform::Ref<platform::Container> btnClose_, btnPause_, btnMinimize_, btnClear_;
  platform::Ref<platform::Container> resizeHandle_;
  std::vector<platform::Subscription> subs_;
  // Only while a gesture runs.
  platform::Subscription gestureMove_, gestureUp_;
  platform::Subscription stageResize_;

  void build();
  void layout();
  void drawTitleBar();
  void drawBackground();
  void drawPauseButton();
  bool contentShown() const;
  void rebuildView();
  // Puts a line on top; layoutNow false leaves the newest piece's field as it was.
  void addToView(const std::string& segment, bool layoutNow = true);
  void cutView();
  void showPiece(Piece& p);
  void stackPieces();
  platform::Stage* homeStage() const;

  void doClosePress();
  void doPausePress();
  void doMinimizePress();
  void doClearPress();
  void doTitlePress();
  void doResizePress();
  void doResizeMove();
  void doRelease();
  void endGestures();
  // Moves the console so that its title bar lies on the stage (its left end first when the
  // bar is wider than the stage).
  void keepInside();
};
