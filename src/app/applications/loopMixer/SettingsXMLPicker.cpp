/*
 * Keeps two parallel lists, the rows of listBox_ and the addresses in urls_, and every button that
 * acts on a row uses the selected index to look up its address. Adding or deleting rewrites the
 * stored list first and then calls build(), so the rows are always made from what was stored.
 * Choosing an address goes through useURL_ when there is one. Positions are worked out in resize()
 * from the measured sizes of the parts.
 */
#include "applications/loopMixer/SettingsXMLPicker.h"

#include <nlohmann/json.hpp>

#include "StoredKeys.h"
#include "Utils.h"
#include "applications/loopMixer/CatalogAddress.h"
#include "objects/Alert.h"
#include "platform/display/InputEvents.h"
#include "platform/system/Browser.h"

using namespace platform;

namespace loopMixer {

SettingsXMLPicker::SettingsXMLPicker(std::function<void(const std::string&)> useURL)
    : useURL_(std::move(useURL)) {
  listBox_ = make<ui::ListBox>();
  // Rows take the list's width as they are added.
  listBox_->setWidth(Utils::scaleMultiply(kListWidth));
  addChild(listBox_);

  lblCurrent_ = makeLabel("Current Loop Mixer XML File:");
  lblAddURL_ = makeLabel("Add URL:");
  lblAddName_ = makeLabel("Add URL List Box Name (just make one up):");

  // Shown like an input, but only "Use this XML" changes it.
  tfCurrent_ = makeInputField();
  tfCurrent_->setType(TextFieldType::Dynamic);
  tfCurrent_->setSelectable(false);
  tfCurrent_->setText(CatalogAddress::current());
  tfCurrent_->refreshPlaceholder();
  tfAddURL_ = makeInputField();
  tfAddName_ = makeInputField();

  btnUse_ = makeButton("Use this XML", &SettingsXMLPicker::doUseClick);
  btnDelete_ = makeButton("Delete", &SettingsXMLPicker::doDeleteClick);
  btnView_ = makeButton("View Current XML", &SettingsXMLPicker::doViewClick);
  btnAdd_ = makeButton("Add URL to List Box", &SettingsXMLPicker::doAddClick);

  // resize() touches every label, field and button, so it does nothing until this flag says they
  // all exist.
  built_ = true;
  build();
  resize();
}

SettingsXMLPicker::~SettingsXMLPicker() = default;

Ref<KVTextField> SettingsXMLPicker::makeLabel(const std::string& text) {
  auto tf = make<KVTextField>(Utils::fontSizeConversion(kFontSize), "ffffff");
  tf->setText(text);
  addChild(tf);
  return tf;
}

Ref<KVTextField> SettingsXMLPicker::makeInputField() {
  auto tf = make<KVTextField>(Utils::fontSizeConversion(kFontSize), "000000");
  tf->makeInput();
  addChild(tf);
  return tf;
}

// The click handler captures a plain this pointer. Its subscription is kept in subs_, which
// destroy() clears before the buttons go.
Ref<ui::UIButton> SettingsXMLPicker::makeButton(const std::string& label,
                                                void (SettingsXMLPicker::*handler)()) {
  auto b = make<ui::UIButton>(label, kFontSize);
  subs_.push_back(b->on(MouseEvent::CLICK, [this, handler](Event&) { (this->*handler)(); }));
  addChild(b);
  return b;
}

std::vector<SettingsXMLPicker::Entry> SettingsXMLPicker::savedEntries() {
  const std::string stored = Utils::getStoredValue(StoredKeys::savedXMLURLs);
  if (stored.empty()) return {};
  // With exceptions turned off, text that is not JSON yields a discarded value, which fails the
  // array test below instead of throwing.
  const nlohmann::json list = nlohmann::json::parse(stored, nullptr, false);
  if (!list.is_array()) return {};
  std::vector<Entry> out;
  for (const auto& e : list) {
    // One malformed element empties the whole result, including the good entries already read.
    if (!e.is_object()) return {};
    auto name = e.find("name"), url = e.find("url");
    if (name == e.end() || url == e.end() || !name->is_string() || !url->is_string()) return {};
    out.push_back({name->get<std::string>(), url->get<std::string>()});
  }
  return out;
}

void SettingsXMLPicker::storeEntries(const std::vector<Entry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  // The inner braces form two string-keyed pairs, which the library turns into one object with
  // name and url. An empty vector is stored as "[]", not as empty text.
  for (const Entry& e : entries) list.push_back({{"name", e.name}, {"url", e.url}});
  Utils::setStoredValue(StoredKeys::savedXMLURLs, list.dump());
}

void SettingsXMLPicker::build() {
  if (disposed()) return;
  // Both lists are cleared and filled in step, since row i must match urls_[i]. Row 0 is built in
  // and is not part of the stored list, so stored entry k sits at row k + 1.
  listBox_->clear();
  urls_.clear();
  listBox_->addRecord(kDefaultName);
  urls_.push_back(CatalogAddress::defaultURL());
  for (const Entry& e : savedEntries()) {
    listBox_->addRecord(e.name);
    urls_.push_back(e.url);
  }
}

void SettingsXMLPicker::doUseClick() {
  const int i = listBox_->selectedRecords();
  // Without a selected row there is nothing to use, and the upper bound guards the lookup in
  // urls_.
  if (i < 0 || i >= static_cast<int>(urls_.size())) return;
  // The first row stores the default address itself, not "".
  const std::string url = urls_[i];
  tfCurrent_->setText(url);
  tfCurrent_->refreshPlaceholder();
  // With a callback, storing the address is left to it; this method writes the stored value itself
  // only when there is none.
  if (useURL_)
    useURL_(url);
  else
    Utils::setStoredValue(StoredKeys::loopMixerXMLURL, url);
}

void SettingsXMLPicker::doDeleteClick() {
  const int i = listBox_->selectedRecords();
  // Unlike in doUseClick(), index 0 is refused too, because the default row has no stored entry to
  // delete.
  if (i <= 0 || i >= static_cast<int>(urls_.size())) return;
  if (Utils::getStoredValue(StoredKeys::savedXMLURLs).empty()) return;
  // Every row with this address goes, whatever its name; the address in use stays.
  const std::string url = urls_[i];
  std::vector<Entry> kept;
  // Matching by address means that if rows 1 and 3 share one, deleting either removes both. A
  // stored entry with the default address can go as well, and build() still puts row 0 back.
  for (Entry& e : savedEntries())
    if (e.url != url) kept.push_back(std::move(e));
  storeEntries(kept);
  build();
  resize();
}

void SettingsXMLPicker::doViewClick() {
  // The browser opens web and file addresses only, so a typed address cannot start
  // anything else.
  Browser::open(tfCurrent_->text());
}

void SettingsXMLPicker::doAddClick() {
  const std::string url = tfAddURL_->text();
  const std::string name = tfAddName_->text();
  // Both fields are required; when either is empty the stored list stays as it was.
  if (url.empty() || name.empty()) {
    make<Alert>(kMissingFieldsMessage);
    return;
  }
  // The new entry goes in front of the saved ones, so it appears at row 1, just below the default.
  // Duplicates are not looked for: adding the same pair twice gives two rows.
  std::vector<Entry> entries{{name, url}};
  for (Entry& e : savedEntries()) entries.push_back(std::move(e));
  storeEntries(entries);
  build();
  resize();
}

void SettingsXMLPicker::resize() {
  if (!built_ || disposed()) return;
  const double gap = 20;
  // The list is sized first because the widths of the input fields are taken from it further down.
  listBox_->setWidth(Utils::scaleMultiply(kListWidth));
  listBox_->setHeight(Utils::scaleMultiply(kListHeight));
  listBox_->resize();

  lblCurrent_->setX(10);
  lblCurrent_->setY(0);
  // The right-hand column starts after the label: a label 300 wide puts the field at 10 + 300 + 20
  // = 330, and the list below takes the same x.
  tfCurrent_->setX(lblCurrent_->x() + lblCurrent_->width() + gap);
  tfCurrent_->setY(0);
  tfCurrent_->setWidth(listBox_->width() - 10);
  listBox_->setX(tfCurrent_->x());
  listBox_->setY(tfCurrent_->y() + tfCurrent_->height() + 10);

  // y runs down the left column. With a label 30 high the first button sits at 50, and if that
  // button is 40 high the next sits at 110.
  double y = lblCurrent_->y() + lblCurrent_->height() + gap;
  for (ui::UIButton* b : {btnUse_.get(), btnDelete_.get(), btnView_.get()}) {
    b->setX(10);
    b->setY(y);
    y += b->height() + gap;
  }

  lblAddURL_->setX(10);
  lblAddURL_->setY(y);
  // This uses the width of lblAddName_, not of its own label, so that both input fields start at
  // the same x. The literal 10 is the x that lblAddName_ receives a few lines later.
  tfAddURL_->setX(10 + lblAddName_->width() + gap);
  tfAddURL_->setY(y);
  tfAddURL_->setWidth(listBox_->width());

  y = tfAddURL_->y() + tfAddURL_->height() + gap;
  lblAddName_->setX(10);
  lblAddName_->setY(y);
  tfAddName_->setX(lblAddName_->x() + lblAddName_->width() + gap);
  tfAddName_->setY(y);
  tfAddName_->setWidth(listBox_->width());

  btnAdd_->setX(10);
  btnAdd_->setY(lblAddName_->y() + lblAddName_->height() + gap);
}

void SettingsXMLPicker::destroy() {
  if (disposed()) return;
  // Holds a reference so the object survives until the base class has finished, even if the
  // teardown drops the last other one. The subscriptions go first, so no click reaches a
  // half-destroyed row.
  Ref<SettingsXMLPicker> self(this);
  subs_.clear();
  listBox_->destroy();
  for (ui::UIButton* b : {btnUse_.get(), btnDelete_.get(), btnView_.get(), btnAdd_.get()})
    b->destroy();
  SettingsRecord::destroy();
}

}  // namespace loopMixer
