#pragma once
// The settings screen: a full-stage, scrollable list of rows over a black backdrop, with a
// CLOSE button at the top right. Rows are on/off switches, text settings, buttons, the
// app version line and custom records, in the order they were added.
//
// Switches store their keys at once (every switch's key on each click); text settings
// store what was typed only when the screen is closed. Closing takes the screen off the
// stage without destroying it, so showing it again brings back the same rows as they were.
//
// There is one screen: the first one made (the app's Settings, at start-up) is instance().

#include <functional>
#include <string>
#include <vector>

#include "objects/KVButton.h"
#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "objects/SettingsRecord.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/display/DisplayObject.h"
#include "ui/ScrollContainer.h"
#include "ui/UIButton.h"

namespace platform {
class Stage;
}

class SettingsScreen : public KVClip {
 public:
  static constexpr double kGap = 20;            // above the first row and between rows
  static constexpr double kMargin = 20;         // left and right margins, between a row's parts
  static constexpr double kCloseTop = 10;       // CLOSE below the stage's top
  static constexpr double kButtonHeight = 100;  // design height of row buttons
  static constexpr int kFontSize = 25;          // design size of labels and texts
  static constexpr const char* kOnColor = "00cc00";
  static constexpr const char* kOnTextColor = "ffffff";
  static constexpr const char* kInputColor = "222222";

  // Row kinds.
  static constexpr const char* PUSHBUTTON = "pushbutton";
  static constexpr const char* INPUT_TEXT = "inputText";
  static constexpr const char* BUTTON = "button";
  static constexpr const char* APP_VERSION = "";
  static constexpr const char* RECORD = "record";

  struct Row {
    std::string type;
    platform::Ref<KVButton> button;          // switches and buttons
    std::string varName;                     // stored key, or ""
    platform::Ref<KVTextField> description;  // also the version line
    platform::Ref<SettingsRecord> mc;
    platform::Ref<KVTextField> inputText;
    std::string size;
    platform::Ref<KVButton> action;     // a button after the field
    platform::Ref<KVTextField> status;  // what the action last reported, under the description
    std::function<bool()> isOn;         // a switch kept outside the store: its state
  };

  // The screen (a plain one is made if there is none yet).
  static SettingsScreen& instance();
  // The screen, or null while there is none (nothing is made).
  static SettingsScreen* current();
  // Destroys and forgets the screen, so that a new one (the hub's own) can take its place.
  static void destroyCurrent();

  // The first screen made becomes instance(). It lays itself out and follows the hub's
  // KVEvent::RESIZE (heard on the stage) from the start, shown or not.
  SettingsScreen();
  ~SettingsScreen() override;

  // Puts the screen on top of the stage (above a tool and earlier overlays); showing it
  // again only brings it to the top.
  void show();
  bool shown() const { return parent() != nullptr; }

  // A toggle labelled label that shows the key's "1" as on, with an optional description.
  void addOnOffSetting(const std::string& key, const std::string& label,
                       const std::string& description = "");
  // A toggle whose state lives elsewhere: isOn() gives it (read again each time the screen
  // is shown) and onToggle hears each change. It stores no key.
  void addSwitch(const std::string& label, std::function<bool()> isOn,
                 std::function<void(bool)> onToggle, const std::string& description = "");
  // An input field holding the key's stored value; stored as typed on CLOSE. size "small"
  // makes the field twice as wide as it is high.
  void addTextSetting(const std::string& key, const std::string& description,
                      const std::string& size = "small");
  // A button that calls handler on each click.
  void addButton(const std::string& label, std::function<void()> handler,
                 const std::string& description = "");
  // A button after the last row's controls, calling handler on each click, and an empty line
  // under that row's description for what it reports (the row's status).
  void addRowAction(const std::string& label, std::function<void()> handler);
  // The line: name, a space when there is a name, "v" and the app version.
  void addAppVersion(const std::string& name = "");
  // "Show Debugger": shows the debug console on top of everything.
  void addDebugger();
  void addRecord(platform::Ref<SettingsRecord> record);

  // CLOSE: text settings store their fields, records get doClose(), the screen leaves the
  // stage.
  void doCloseClick();
  // Lays the screen out for the stage's present size.
  void resize();

  // Removes its listeners, destroys its rows and parts, leaves the stage.
  void destroy() override;

  // Design sizes converted when the screen was made (the font multiplier of that moment).
  int buttonFontSize = 0;
  int fontSize = 0;
  std::string fontColor = "ffffff";

  const std::vector<Row>& rows() const { return rows_; }
  ui::UIButton* btnClose() const { return btnClose_.get(); }
  ui::ScrollContainer* scrollContainer() const { return scroll_.get(); }
  KVClip* background() const { return background_.get(); }
  // Parent of every row's parts, inside the scroll container's content.
  KVClip* holder() const { return holder_.get(); }

 private:
  platform::Ref<KVClip> background_;
  platform::Ref<ui::ScrollContainer> scroll_;
  platform::Ref<KVClip> holder_;
  platform::Ref<ui::UIButton> btnClose_;
  std::vector<Row> rows_;
  std::vector<platform::Subscription> subs_;
  platform::Subscription resizeSub_;

  platform::Ref<KVButton> makeRowButton(const std::string& label);
  platform::Ref<KVTextField> makeDescription(const std::string& markup);
  void storeSwitches();
  // How far right of its x a row part shows its left edge.
  static double visibleLeft(const platform::DisplayObject& part);
  platform::Stage* homeStage() const;
};
