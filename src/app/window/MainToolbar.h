#pragma once
// An application's toolbar: rows of buttons, 26 high each, on a background stretched
// across. A button's click runs the application's command of the button's name.

#include <string>
#include <vector>

#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/DisplayObject.h"
#include "platform/symbols/Symbol.h"
#include "window/ToolbarData.h"

namespace window {

class Application;
class MainToolbarButton;

class MainToolbar : public KVClip {
 public:
  static constexpr double _rowHeight = 26;
  static constexpr double kBackWidth = 2000;
  static constexpr const char* kBackSymbol = "MainToolbarBackground";
  static constexpr const char* kButtonKind = "button";

  explicit MainToolbar(Application* application = nullptr);
  ~MainToolbar() override;

  // Rebuilds the rows from the data, dropping those of an earlier write.
  void setToolbar(const ToolbarData& rows);

  // The picture a toolbar icon name stands for, or null for a name the app does not know.
  static platform::Ref<platform::DisplayObject> icon(const std::string& name);

  Application* application() const { return application_; }
  const std::vector<platform::Ref<MainToolbarButton>>& buttons() const { return buttons_; }
  int rows() const { return static_cast<int>(backgrounds_.size()); }
  // The rows' height (what lies under the toolbar starts there).
  double height() const override { return rows() * _rowHeight; }

  void destroy() override;

 private:
  void clear();

  Application* application_ = nullptr;
  std::vector<platform::Ref<platform::Symbol>> backgrounds_;
  std::vector<platform::Ref<MainToolbarButton>> buttons_;
  std::vector<platform::Subscription> clickSubs_;
};

}  // namespace window
