#pragma once
// The settings row that chooses the loop mixer's catalog: the address in use, a list of
// named addresses the user keeps ("Kelvor", the server's own catalog, always first), and
// buttons to use, delete or add one and to view the address in use in the browser.
//
// The kept list is stored under "savedXMLURLs" as a compact JSON array of {name, url},
// newest first. A stored value of any other form counts as an empty list.

#include <functional>
#include <string>
#include <vector>

#include "objects/KVTextField.h"
#include "objects/SettingsRecord.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "ui/ListBox.h"
#include "ui/UIButton.h"

namespace loopMixer {

class SettingsXMLPicker : public SettingsRecord {
 public:
  static constexpr int kFontSize = 25;
  static constexpr double kListWidth = 600;
  static constexpr double kListHeight = 200;
  static constexpr const char* kDefaultName = "Kelvor";
  static constexpr const char* kMissingFieldsMessage = "You must select a URL and a name for it!";

  struct Entry {
    std::string name;
    std::string url;
  };

  // useURL makes a chosen address the one in use (the hub's setLoopMixerStoredXMLURL);
  // without it the address is only stored.
  explicit SettingsXMLPicker(std::function<void(const std::string&)> useURL = nullptr);
  ~SettingsXMLPicker() override;

  // The stored list, or an empty one when the stored text is not such a list.
  static std::vector<Entry> savedEntries();
  static void storeEntries(const std::vector<Entry>& entries);

  // Fills the list again from the stored one.
  void build();
  void resize();

  void doUseClick();
  void doDeleteClick();
  void doViewClick();
  void doAddClick();

  void destroy() override;

  ui::ListBox* listBox() const { return listBox_.get(); }
  // The address of each row, in row order.
  const std::vector<std::string>& urls() const { return urls_; }
  KVTextField* currentField() const { return tfCurrent_.get(); }
  KVTextField* addURLField() const { return tfAddURL_.get(); }
  KVTextField* addNameField() const { return tfAddName_.get(); }
  ui::UIButton* btnUse() const { return btnUse_.get(); }
  ui::UIButton* btnDelete() const { return btnDelete_.get(); }
  ui::UIButton* btnView() const { return btnView_.get(); }
  ui::UIButton* btnAdd() const { return btnAdd_.get(); }

 protected:
  // The screen's width is not used: the parts have sizes of their own.
  void layout() override { resize(); }

 private:
  std::function<void(const std::string&)> useURL_;
  platform::Ref<ui::ListBox> listBox_;
  std::vector<std::string> urls_;
  platform::Ref<KVTextField> lblCurrent_, lblAddURL_, lblAddName_;
  platform::Ref<KVTextField> tfCurrent_, tfAddURL_, tfAddName_;
  platform::Ref<ui::UIButton> btnUse_, btnDelete_, btnView_, btnAdd_;
  std::vector<platform::Subscription> subs_;
  bool built_ = false;

  platform::Ref<KVTextField> makeLabel(const std::string& text);
  platform::Ref<KVTextField> makeInputField();
  platform::Ref<ui::UIButton> makeButton(const std::string& label,
                                         void (SettingsXMLPicker::*handler)());
};

}  // namespace loopMixer
