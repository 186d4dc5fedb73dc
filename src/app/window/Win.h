#pragma once
// One skinned window of the toolkit's desktop: four borders, a title bar with a close
// button, a background, a clipped content layer that scrolls behind scroll bars, and slots
// for a menu bar and a toolbar. It drags by its title and, when resizable, resizes from
// every edge and corner (the cursor manager shows the arrow for the zone under the pointer).
//
// Skins by the type given at creation: "win98", "xp" (the default), "scrollPane" (a
// border-only pane without title) and "vista"/"mac" (only the type and the resizable
// flags). A window talks to its owner through makeActive and closeWindow only.

#include <optional>
#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/symbols/Symbol.h"
#include "platform/text/TextField.h"
#include "window/WinContent.h"
#include "window/WindowOwner.h"

namespace window {

class Application;
class ScrollBars;
class XPwinBtn;

class Win : public KVClip {
 public:
  static constexpr double kStartSize = 200;
  static constexpr double kMinSize = 100;
  static constexpr double kBorderTolerance = 7;
  static constexpr double kScrollStep = 30;

  explicit Win(WindowOwner* owner = nullptr, const std::string& type = "xp");
  ~Win() override;

  // Identity the owner uses ("window1", … for the window stack's windows).
  const std::string& winName() const { return winName_; }
  void setWinName(const std::string& n) { winName_ = n; }
  const std::string& windowType() const { return windowType_; }
  double borderWidth() const { return borderWidth_; }
  double titleHeight() const { return titleHeight_; }

  // The window's size; writing lays it out again (raised to the minimum silently). The
  // generic width and height are the same two values.
  double windowWidth() const { return windowWidth_; }
  double windowHeight() const { return windowHeight_; }
  void setWindowWidth(double w);
  void setWindowHeight(double h);
  double width() const override { return windowWidth_; }
  double height() const override { return windowHeight_; }
  void setWidth(double w) override { setWindowWidth(w); }
  void setHeight(double h) override { setWindowHeight(h); }
  double minWidth = kMinSize, minHeight = kMinSize;

  // Writing resizeable sets both axes; resizable() reads the last value written.
  void setResizeable(bool on);
  bool resizable() const { return resizable_; }
  bool resizeWidth() const { return resizeWidth_; }
  void setResizeWidth(bool on);
  bool resizeHeight() const { return resizeHeight_; }
  void setResizeHeight(bool on);
  double borderTolerance = kBorderTolerance;
  double scrollStep = kScrollStep;

  // 1 active, 2 inactive (also the look the title pieces show).
  int isActive() const { return isActive_; }
  void setActive(bool on);
  void refreshWindow();
  void setTitle(const std::string& text);
  std::string title() const;

  WindowOwner* winManager() const { return owner_; }
  Application* application() const { return application_; }
  void setApplication(Application* app) { application_ = app; }

  // Places the object at (0, 0) in the content layer; the scroll extent becomes its size.
  void contentInside(platform::Ref<platform::DisplayObject> content);
  platform::DisplayObject* content() const { return content_.get(); }
  void setContentW(double w);
  void setContentH(double h);
  void sizeWindowToContent();
  void sizeWindowToContent2(double w, double h);
  void horizontalScrollTo(double f);
  void verticalScrollTo(double f);
  double contentX() const;
  double contentY() const;

  // "ece9d8": the background's tint; mcColor tints any piece to a solid colour.
  void setBackgroundColor(const std::string& hex);
  static void mcColor(platform::DisplayObject& piece, const std::string& hex);

  // The menu bar and toolbar slots (clipped to the window).
  void setDropDownMenu(platform::Ref<platform::DisplayObject> menu);
  void setToolbar(platform::Ref<platform::DisplayObject> toolbar);

  // Closes through the owner, stops the content, then destroys (the close button's click).
  void closeWindow();
  // The content's end(), failures ignored.
  void stopContent();
  // Safe to call more than once.
  void destroy() override;

  // The cursor code of the zone under the pointer (0..8) and the running drag/resize.
  int cursorCode() const { return cursor_; }
  bool dragging() const { return dragging_; }
  bool resizing() const { return resizingWin_; }
  ScrollBars* scrollBars() const { return scrollBars_.get(); }
  // The layer content is placed in, and its clip.
  platform::Container* inside() const;
  platform::DisplayObject* contentMask() const;
  // The skin's pieces: "backgroundFill", "borderTop", "borderRight", "borderBottom",
  // "borderLeft", "titleBar", "winBtns" (null for another name).
  platform::Symbol* piece(const std::string& name) const;
  XPwinBtn* closeBtn() const { return closeBtn_.get(); }
  platform::DisplayObject* dropDownMenu() const { return menu_.get(); }
  platform::DisplayObject* toolbar() const { return toolbar_.get(); }
  // Whether a scroll slider is being dragged by the pointer.
  bool draggingSlider(bool vertical) const { return vertical ? vSliderDrag_ : hSliderDrag_; }

 private:
  std::string winName_;
  std::string windowType_;
  double borderWidth_ = 0, titleHeight_ = 0;
  double windowWidth_ = kStartSize, windowHeight_ = kStartSize;
  bool resizable_ = false, resizeWidth_ = false, resizeHeight_ = false;
  int isActive_ = 1;
  int cursor_ = 0;
  bool dragging_ = false, resizingWin_ = false;
  int resizingCursor_ = 0;
  double grabX_ = 0, grabY_ = 0;
  bool overTop_ = false, overRight_ = false, overBottom_ = false, overLeft_ = false;
  bool vSliderDrag_ = false, hSliderDrag_ = false;
  double vGrab_ = 0, hGrab_ = 0;
  bool listening_ = true;
  WindowOwner* owner_ = nullptr;
  Application* application_ = nullptr;
  platform::Ref<platform::DisplayObject> content_;
  platform::Ref<ScrollBars> scrollBars_;

  // The pieces, bottom to top.
  platform::Ref<platform::Symbol> backgroundFill_;
  platform::Ref<KVClip> contentHolder_, inside_, contentMask_;
  platform::Ref<platform::Symbol> titleBar_, winBtns_;
  platform::Ref<platform::Symbol> borderTop_, borderRight_, borderBottom_, borderLeft_;
  platform::Ref<XPwinBtn> closeBtn_;
  platform::TextField* txtTitle_ = nullptr;
  platform::Ref<platform::DisplayObject> menu_, toolbar_;
  platform::Ref<KVClip> menuMask_, toolbarMask_;

  std::vector<platform::Subscription> subs_;
  platform::Subscription closeSub_, tickSub_, stageUpSub_;
  std::vector<platform::Subscription> widthBorderSubs_, heightBorderSubs_;

  void applySkin(const std::string& type);
  bool isXp() const { return windowType_ == "xp"; }
  void bindBorder(platform::Symbol* border, bool& flag, std::vector<platform::Subscription>& into);
  void stopListening();
  void myOnMouseDown();
  void clickTitle();
  void myOnMouseUp();
  void myOnEnterFrame();
  void endResize();
  void pressSlider(bool vertical);
  void dragSlider(bool vertical);
  void placeInSlot(platform::Ref<platform::DisplayObject>& slot, platform::Ref<KVClip>& mask,
                   platform::Ref<platform::DisplayObject> object);
};

}  // namespace window
