#include "objects/SettingsScreen.h"

#include <algorithm>
#include <cmath>

#include "Utils.h"
#include "assets/KVEvent.h"
#include "objects/Tracer.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

using namespace platform;

namespace {

// The runtime's one screen.
struct TheScreen {
  Ref<SettingsScreen> screen;
};

SettingsScreen* theScreen() {
  Runtime* r = Runtime::currentOrNull();
  TheScreen* t = r ? r->find<TheScreen>() : nullptr;
  return t ? t->screen.get() : nullptr;
}

// A description squeezed narrower than this many times its font size goes below the row's
// controls instead (a narrow stage), still clear of CLOSE.
constexpr double kMinDescriptionEms = 4;

}  // namespace

SettingsScreen& SettingsScreen::instance() {
  if (!theScreen()) make<SettingsScreen>();
  return *theScreen();
}

SettingsScreen* SettingsScreen::current() {
  return theScreen();
}

void SettingsScreen::destroyCurrent() {
  Ref<SettingsScreen> screen(theScreen());
  if (screen) screen->destroy();
}

SettingsScreen::SettingsScreen() {
  setName("SettingsScreen");
  buttonFontSize = Utils::fontSizeConversion(kFontSize);
  fontSize = Utils::fontSizeConversion(kFontSize);

  background_ = Utils::fill("000000");
  addChild(background_);
  scroll_ = make<ui::ScrollContainer>();
  addChild(scroll_);
  holder_ = make<KVClip>();
  holder_->setName("holder");
  scroll_->mcContent()->addChild(holder_);
  btnClose_ = make<ui::UIButton>("CLOSE");
  addChild(btnClose_);
  subs_.push_back(btnClose_->on(KVEvent::CLICK, [this](Event&) { doCloseClick(); }));

  resize();
  // The hub's KVEvent::RESIZE, raised after its own layout, bubbles to the stage.
  if (Stage* s = homeStage()) resizeSub_ = s->on(KVEvent::RESIZE, [this](Event&) { resize(); });
  // Last, so that the services the screen was built with outlive the runtime's hold on it.
  auto& slot = Runtime::current().get<TheScreen>();
  if (!slot.screen) slot.screen = Ref<SettingsScreen>(this);
}

SettingsScreen::~SettingsScreen() = default;

double SettingsScreen::visibleLeft(const DisplayObject& part) {
  // A plain text starts after its field's gutter; a bordered field and a button show
  // their drawing (a button's raised face stands out to the left of it, more while up).
  if (auto* tf = dynamic_cast<const TextField*>(&part); tf && !tf->border())
    return TextField::kGutter;
  return part.getBounds(&part).x;
}

Stage* SettingsScreen::homeStage() const {
  return Stage::current();
}

void SettingsScreen::show() {
  if (disposed()) return;
  Stage* s = homeStage();
  if (!s) return;
  // Adding again moves it to the top.
  s->addChild(Ref<DisplayObject>(this));
  // A switch kept elsewhere may have changed while the screen was away.
  for (Row& r : rows_) {
    if (!r.isOn || !r.button) continue;
    if (r.isOn())
      r.button->turnOn();
    else
      r.button->turnOff();
  }
  resize();
}

Ref<KVButton> SettingsScreen::makeRowButton(const std::string& label) {
  auto btn = make<KVButton>(label, buttonFontSize);
  btn->downColor = kOnColor;
  btn->downBorderColor = kOnColor;
  btn->downTextColor = kOnTextColor;
  btn->setHeight(Utils::scaleMultiply(kButtonHeight));
  btn->sizeToTFWidth();
  return btn;
}

Ref<KVTextField> SettingsScreen::makeDescription(const std::string& markup) {
  auto tf = make<KVTextField>(fontSize, fontColor);
  tf->setMultiline(true);
  tf->setWordWrap(true);
  tf->setHtmlText(markup);
  return tf;
}

void SettingsScreen::addOnOffSetting(const std::string& key, const std::string& label,
                                     const std::string& description) {
  Row row;
  row.type = PUSHBUTTON;
  row.varName = key;
  row.button = makeRowButton(label);
  row.button->isPushbutton = true;
  if (Utils::getStoredValue(key) == "1")
    row.button->turnOn();
  else
    row.button->turnOff();
  holder_->addChild(row.button);
  // The toggle has flipped already when its click arrives. Its face moves as it goes down
  // or up, so the row is placed again to keep the face on the margin.
  subs_.push_back(row.button->on(KVEvent::CLICK, [this](Event&) {
    storeSwitches();
    resize();
  }));
  if (!description.empty()) {
    row.description = makeDescription(description);
    holder_->addChild(row.description);
  }
  rows_.push_back(std::move(row));
  resize();
}

void SettingsScreen::addSwitch(const std::string& label, std::function<bool()> isOn,
                               std::function<void(bool)> onToggle, const std::string& description) {
  Row row;
  row.type = PUSHBUTTON;
  row.button = makeRowButton(label);
  row.button->isPushbutton = true;
  if (isOn && isOn())
    row.button->turnOn();
  else
    row.button->turnOff();
  row.isOn = std::move(isOn);
  holder_->addChild(row.button);
  KVButton* btn = row.button.get();
  subs_.push_back(row.button->on(KVEvent::CLICK, [this, btn, h = std::move(onToggle)](Event&) {
    // The other switches are stored as on any switch's click.
    storeSwitches();
    if (h) h(btn->isDown);
    resize();
  }));
  if (!description.empty()) {
    row.description = makeDescription(description);
    holder_->addChild(row.description);
  }
  rows_.push_back(std::move(row));
  resize();
}

void SettingsScreen::addRowAction(const std::string& label, std::function<void()> handler) {
  if (rows_.empty()) return;
  Row& row = rows_.back();
  if (row.action) return;
  row.action = makeRowButton(label);
  holder_->addChild(row.action);
  subs_.push_back(row.action->on(KVEvent::CLICK, [h = std::move(handler)](Event&) {
    if (h) h();
  }));
  row.status = makeDescription("");
  holder_->addChild(row.status);
  resize();
}

void SettingsScreen::storeSwitches() {
  for (const Row& r : rows_)
    if (r.type == PUSHBUTTON && r.button && !r.varName.empty())
      Utils::setStoredValue(r.varName, r.button->isDown ? "1" : "0");
}

void SettingsScreen::addTextSetting(const std::string& key, const std::string& description,
                                    const std::string& size) {
  Row row;
  row.type = INPUT_TEXT;
  row.varName = key;
  row.size = size;
  auto field = make<KVTextField>(fontSize, kInputColor);
  field->makeInput();
  // Only "small" has a width of its own; any other size gets a field for a longer text.
  field->setWidth(field->height() * (size == "small" ? 2 : 8));
  field->setText(Utils::getStoredValue(key));
  // The stored text is real text, shown in the field's text colour.
  field->refreshPlaceholder();
  row.inputText = field;
  holder_->addChild(field);
  if (!description.empty()) {
    row.description = makeDescription(description);
    holder_->addChild(row.description);
  }
  rows_.push_back(std::move(row));
  resize();
}

void SettingsScreen::addButton(const std::string& label, std::function<void()> handler,
                               const std::string& description) {
  Row row;
  row.type = BUTTON;
  row.button = makeRowButton(label);
  holder_->addChild(row.button);
  subs_.push_back(row.button->on(KVEvent::CLICK, [h = std::move(handler)](Event&) {
    if (h) h();
  }));
  if (!description.empty()) {
    row.description = makeDescription(description);
    holder_->addChild(row.description);
  }
  rows_.push_back(std::move(row));
  resize();
}

void SettingsScreen::addAppVersion(const std::string& name) {
  Row row;
  row.type = APP_VERSION;
  auto line = make<KVTextField>(fontSize, fontColor);
  // One line as a rule; it wraps rather than run under CLOSE on a very narrow stage.
  line->setMultiline(true);
  line->setWordWrap(true);
  line->setText((name.empty() ? "" : name + " ") + "v" + Utils::appVersion());
  row.description = line;
  holder_->addChild(line);
  rows_.push_back(std::move(row));
  resize();
}

void SettingsScreen::addDebugger() {
  addButton("Show Debugger", [] { Tracer::instance().show(); });
}

void SettingsScreen::addRecord(Ref<SettingsRecord> record) {
  if (!record) return;
  Row row;
  row.type = RECORD;
  row.mc = std::move(record);
  holder_->addChild(row.mc);
  rows_.push_back(std::move(row));
  resize();
}

void SettingsScreen::doCloseClick() {
  Ref<SettingsScreen> keep(this);
  for (Row& r : rows_) {
    if (r.type == INPUT_TEXT && r.inputText)
      Utils::setStoredValue(r.varName, r.inputText->text());
    else if (r.type == RECORD && r.mc)
      r.mc->doClose();
  }
  if (Stage* s = stage()) {
    // A field of a closed screen keeps no keyboard.
    if (DisplayObject* f = s->focus(); f && contains(f)) s->setFocus(nullptr);
  }
  if (parent()) parent()->removeChild(this);
}

void SettingsScreen::resize() {
  if (disposed()) return;
  Stage* s = homeStage();
  if (!s) return;
  const double W = std::trunc(static_cast<double>(s->stageWidth()));
  const double H = std::trunc(static_cast<double>(s->stageHeight()));

  background_->setWidth(W);
  background_->setHeight(H);
  scroll_->setWidth(W);
  scroll_->setHeight(H);
  btnClose_->setX(W - btnClose_->width() - kMargin);
  btnClose_->setY(kCloseTop);

  // Descriptions end this far left of the stage's right edge, clear of CLOSE.
  const double rightKeep = kMargin + btnClose_->width() + kMargin;
  double y = kGap;
  for (Row& r : rows_) {
    // The parts follow each other from the margin; the first one is shifted so that what it
    // shows (a button's face, a field's border, a text's first letter) starts on the
    // margin, the same in every row and whether a switch is on or off.
    double x = kMargin;
    bool first = true;
    auto place = [&](DisplayObject& part, double at, double atY) {
      part.setX(first ? at - visibleLeft(part) : at);
      part.setY(atY);
      first = false;
    };
    double rowHeight = 0;
    if (r.mc) {
      r.mc->setY(y);
      r.mc->setWidth(W);
      rowHeight += r.mc->height();
    }
    if (r.button) {
      place(*r.button, x, y);
      x += r.button->width() + kMargin;
      rowHeight += r.button->height();
    }
    if (r.inputText) {
      place(*r.inputText, x, y);
      x += r.inputText->width() + kMargin;
      rowHeight += r.inputText->height();
    }
    if (r.action) {
      place(*r.action, x, y);
      x += r.action->width() + kMargin;
      rowHeight = std::max(rowHeight, r.action->height());
    }
    if (r.description || r.status) {
      // Measured from where the field shows (on a whole pixel), so that its right edge
      // stays clear of CLOSE.
      double w = W - KVClip::snap(x) - rightKeep;
      double dy = y;
      if (w < kMinDescriptionEms * fontSize && x > kMargin) {
        // No room beside the controls: below them, across the row.
        x = kMargin;
        first = true;
        w = W - x - rightKeep;
        dy = y + rowHeight + kGap / 2;
      }
      // The status stands under the description, in the same column.
      for (KVTextField* tf : {r.description.get(), r.status.get()}) {
        if (!tf) continue;
        const bool wasFirst = first;
        place(*tf, x, dy);
        first = wasFirst;
        tf->setWidth(std::max(1.0, w));
        rowHeight = std::max(rowHeight, dy - y + tf->height());
        dy += tf->height();
      }
    }
    y += rowHeight + kGap;
  }
}

void SettingsScreen::destroy() {
  if (disposed()) return;
  Ref<SettingsScreen> keep(this);
  resizeSub_.reset();
  subs_.clear();
  for (Row& r : rows_) {
    if (r.button) r.button->destroy();
    if (r.action) r.action->destroy();
    if (r.mc) r.mc->destroy();
  }
  rows_.clear();
  if (btnClose_) btnClose_->destroy();
  if (scroll_) scroll_->destroy();
  if (holder_) holder_->destroy();
  if (background_) background_->destroy();
  btnClose_ = nullptr;
  scroll_ = nullptr;
  holder_ = nullptr;
  background_ = nullptr;
  removeChildren();
  if (TheScreen* t = Runtime::current().find<TheScreen>(); t && t->screen == this)
    t->screen = nullptr;
  KVClip::destroy();
}
