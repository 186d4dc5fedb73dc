#include "applications/kvApp/DocClass.h"

#include <algorithm>

#include "AppSettings.h"
#include "StoredKeys.h"
#include "Utils.h"
#include "UtilsAirBase.h"
#include "applications/AppLifetime.h"
#include "assets/KVEvent.h"
#include "assets/Key.h"
#include "objects/Tracer.h"
#include "applications/kvApp/PrivacyPolicyAlert.h"
#include "applications/kvApp/Settings.h"
#include "applications/transcriber/DocClassMobile.h"
#include "applications/loopMixer/DocClass.h"
#include "objects/SettingsScreen.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"
#include "platform/store/KeyValueStore.h"
#include "platform/symbols/Symbol.h"
#include "platform/system/Browser.h"
#include "platform/system/BrowserEvent.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Log.h"
#include "objects/Alert.h"
#include "platform/system/System.h"
#include "synth/Synthesizer.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

using namespace platform;

namespace kvApp {

namespace {
constexpr double kComputerRoomRelayoutMs = 20;

// Text shown in an alert's markup as it is.
std::string markupText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Byte offset where the n-th character of a UTF-8 text starts (the size when it has fewer).
std::size_t utf8Offset(const std::string& s, std::size_t n) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80 && n-- == 0) return i;
  return s.size();
}
std::size_t utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xc0) != 0x80;
  return n;
}

// The bar's height is measured by each hub; the next runtime starts from the default.
struct HubLifetime {
  ~HubLifetime() { DocClass::topNavHeight = 30; }
};
}  // namespace

const std::vector<std::string>& DocClass::homeButtonNames() {
  static const std::vector<std::string> names = {"BtnComputerRoom", "BtnMixerRecorder",
                                                 "BtnTranscriber", "BtnKVWebsite", "BtnBrivvle"};
  return names;
}

DocClass::DocClass(Stage& stage) : DocClassBaseMaster(stage) {
  AppLifetime::begin();
  Runtime::current().get<HubLifetime>();
  setName("kvApp");
  // Taken once: later size changes lay the screens out again but never change the scale
  // of what was built.
  Utils::scaleMultiplier = Utils::scaleForStage(stage.stageWidth(), stage.stageHeight());
  Key::initialize(&stage);
  createSettings();
  createTopNav();
  createNav();

  // The console lives in the hub, hidden until someone asks for it.
  Tracer& console = Tracer::instance();
  if (!console.parent()) addChild(Ref<DisplayObject>(&console));
  console.doTrace("hello kv app user!!");
  console.doTrace("Kelvor v" + Utils::appVersion());

  // A web address that no browser could open is shown, so that it can be opened by hand.
  subs_.push_back(Browser::events().on(BrowserEvent::OPEN_FAILED, [this](Event& e) {
    auto& f = static_cast<BrowserEvent&>(e);
    platform::Log::warn("cannot open " + f.url + " in a browser: " + f.reason);
    showProblem("Kelvor could not open this address in a browser (" + markupText(f.reason) +
                ").<br>You can open it by hand:<br><br>" + markupText(f.url));
  }));

  // No sound device: said once; the rest of the app goes on, and the device is tried again
  // when a sound starts.
  subs_.push_back(AudioEngine::instance().events().on<ErrorEvent>(
      AudioEngine::DEVICE_ERROR, [this](ErrorEvent& e) {
        platform::Log::warn("no sound: " + e.text);
        showProblem("Kelvor cannot play sound: " + markupText(e.text) + ".");
      }));

  // Anything but "1" (never accepted, or a damaged value) asks again.
  privacyNoticeDue_ = Utils::getStoredValue(StoredKeys::privacyPolicyShown) != "1";
  if (privacyNoticeDue_) showPrivacyNotice();
}

DocClass::~DocClass() = default;

void DocClass::createSettings() {
  // The settings object goes here: it registers the settings rows, writes their first-run
  // defaults and becomes the settings screen, shown by doSettingsClick().
  Settings::create();
}

void DocClass::showPrivacyNotice() {
  // The privacy notice is put on top of everything here; it stores privacyPolicyShown
  // when the user accepts it.
  make<PrivacyPolicyAlert>();
}

void DocClass::createTopNav() {
  mcTopNavBackground_ = Utils::fill("cccccc");
  addChild(mcTopNavBackground_);

  btnHome_ = make<ui::UIButton>("Home");
  addChild(btnHome_);
  subs_.push_back(btnHome_->on(KVEvent::CLICK, [this](Event&) { doHomeClick(); }));

  btnSettings_ = make<ui::UIButton>("Settings");
  addChild(btnSettings_);
  subs_.push_back(btnSettings_->on(KVEvent::CLICK, [this](Event&) { doSettingsClick(); }));

  topNavHeight = static_cast<int>(btnHome_->height()) + 2 * kTopNavMargin;
  mcTopNavBackground_->setHeight(topNavHeight);
  btnHome_->setY(kTopNavMargin);

  barFontSize_ = Utils::fontSizeConversion(25);
  tfBar_ = make<KVTextField>(barFontSize_, "222222");
  tfBar_->setText(barText_);
  barTextInset_ = std::max(0.0, (topNavHeight - tfBar_->height()) / 2);
  addChildAt(tfBar_, getChildIndex(mcTopNavBackground_.get()) + 1);
}

void DocClass::createNav() {
  destroyNav();
  homeScreenHolder_ = make<KVClip>();
  homeScreenHolder_->setName("homeScreenHolder");
  addChild(homeScreenHolder_);

  using Handler = void (DocClass::*)();
  static constexpr Handler handlers[] = {&DocClass::doCreateComputerRoom, &DocClass::doCreateMixer,
                                         &DocClass::doCreateTranscriber, &DocClass::doOpenWebsite,
                                         &DocClass::doOpenBrivvle};
  const auto& names = homeButtonNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    Ref<Container> btn = Utils::getAsset(names[i]);
    // A missing picture leaves a gap in the row rather than no home screen at all.
    if (!btn) btn = make<KVClip>();
    btn->setName(names[i]);
    btn->setMouseChildren(false);
    btn->setButtonMode(true);
    btn->setX(kNavSpacing * static_cast<double>(i));
    homeScreenHolder_->addChild(btn);
    Handler h = handlers[i];
    navSubs_.push_back(btn->on(MouseEvent::CLICK, [this, h](Event&) { (this->*h)(); }));
    navButtons_.push_back(btn);
  }
  resize();
}

void DocClass::destroyNav() {
  navSubs_.clear();
  navButtons_.clear();
  if (homeScreenHolder_) {
    homeScreenHolder_->destroy();
    Utils::removeAllChildren(homeScreenHolder_.get());
    homeScreenHolder_ = nullptr;
  }
}

std::vector<DisplayObject*> DocClass::homeButtons() const {
  std::vector<DisplayObject*> out;
  for (const auto& b : navButtons_) out.push_back(b.get());
  return out;
}

void DocClass::destroyTools() {
  // Each root takes itself off the stage in its destroy.
  if (mcLoopMixer_) {
    Ref<DocClassBase> mixer = std::move(mcLoopMixer_);
    mixer->destroy();
  }
  if (mcTranscriber_) {
    Ref<DocClassBase> transcriber = std::move(mcTranscriber_);
    transcriber->destroy();
  }
  if (mcComputerRoom_) {
    Ref<KVClip> room = std::move(mcComputerRoom_);
    room->destroy();
    if (room->parent() == this) removeChild(room.get());
  }
  computerRoomRelayout_.cancel();
}

void DocClass::showBarText(const std::string& text) {
  barText_ = text;
  fitBarText();
}

void DocClass::fitBarText() {
  if (!tfBar_ || disposed()) return;
  // The title ends a margin left of the first bar button.
  const double right =
      btnSettings_ ? btnSettings_->x() - kTopNavMargin : stage().stageWidth() - kTopNavMargin;
  const double room = right - barTextInset_;
  tfBar_->setText(barText_);
  int size = barFontSize_;
  Utils::fontSize(*tfBar_, size);
  const int smallest = std::min(barFontSize_, kMinBarFontSize);
  if (tfBar_->width() > room && size > smallest) {
    // Text width follows the size closely: a first guess, then down to what fits.
    size = std::clamp(static_cast<int>(size * room / tfBar_->width()), smallest, size);
    Utils::fontSize(*tfBar_, size);
    while (tfBar_->width() > room && size > smallest) Utils::fontSize(*tfBar_, --size);
  }
  if (tfBar_->width() > room) {
    // Even the smallest size is too wide: as many characters as fit, then an ellipsis.
    const std::string ellipsis = "\xe2\x80\xa6";  // …
    std::size_t lo = 0, hi = utf8Length(barText_);
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      tfBar_->setText(barText_.substr(0, utf8Offset(barText_, mid)) + ellipsis);
      if (tfBar_->width() <= room)
        lo = mid;
      else
        hi = mid - 1;
    }
    tfBar_->setText(barText_.substr(0, utf8Offset(barText_, lo)) + ellipsis);
  }
  tfBar_->setX(barTextInset_);
  tfBar_->setY((topNavHeight - tfBar_->height()) / 2);
}

void DocClass::doHomeClick() {
  Ref<DocClass> keep(this);
  showBarText("Kelvor");
  destroyTools();
  createNav();
  System::collectMemory();
}

void DocClass::doSettingsClick() {
  // Opens the settings screen once there is one; it can open over any state.
  SettingsScreen::instance().show();
}

void DocClass::doCreateComputerRoom() {
  Ref<DocClass> keep(this);
  showBarText("Computer Room");
  destroyTools();
  destroyNav();
  mcComputerRoom_ = makeComputerRoom();
  if (mcComputerRoom_) addChild(mcComputerRoom_);
  resize();
  // Once more when the synthesizer has measured itself.
  computerRoomRelayout_ = Delay(kComputerRoomRelayoutMs, [this] { resize(); });
}

void DocClass::doCreateMixer() {
  Ref<DocClass> keep(this);
  // The title stays until the mixer names the song it plays.
  destroyTools();
  destroyNav();
  openLoopMixer();
}

void DocClass::openLoopMixer() {
  mcLoopMixer_ = makeLoopMixer(stage());
  if (mcLoopMixer_) mcLoopMixer_->setY(topNavHeight);
}

void DocClass::doCreateTranscriber() {
  Ref<DocClass> keep(this);
  destroyTools();
  destroyNav();
  // Its root names itself in the bar.
  mcTranscriber_ = makeTranscriber(stage());
  if (mcTranscriber_) mcTranscriber_->setY(topNavHeight);
}

void DocClass::showProblem(const std::string& markup) {
  if (disposed()) return;
  make<Alert>(markup);  // it shows itself and goes on a click
}

void DocClass::doOpenWebsite() {
  Browser::open(AppSettings::websiteURL());
}

void DocClass::doOpenBrivvle() {
  Browser::open(AppSettings::brivvleURL());
}

Ref<KVClip> DocClass::makeComputerRoom() {
  // The room picks the arrangement of its screen that shows largest below the bar.
  return make<synth::Synthesizer>(stage().stageWidth(), stage().stageHeight() - topNavHeight);
}

// The Mixer/Recorder's root is made here (it adds itself to the stage and reads the catalog
// address in use).
Ref<DocClassBase> DocClass::makeLoopMixer(Stage& stage) {
  return make<loopMixer::DocClass>(&stage);
}

Ref<DocClassBase> DocClass::makeTranscriber(Stage& stage) {
  // It puts itself on the stage and names itself in the bar.
  return make<transcriber::DocClassMobile>(stage);
}

void DocClass::setLoopMixerStoredXMLURL(const std::string& url) {
  Ref<DocClass> keep(this);
  Utils::setStoredValue(StoredKeys::loopMixerXMLURL, url);
  if (!mcLoopMixer_) return;
  // The new mixer takes the old one's place in the stacking order, so an overlay above it
  // (the settings screen the change came from) stays on top.
  Container* layer = mcLoopMixer_->parent();
  const int depth = layer ? layer->getChildIndex(mcLoopMixer_.get()) : -1;
  Ref<DocClassBase> old = std::move(mcLoopMixer_);
  old->destroy();
  old = nullptr;
  openLoopMixer();
  if (mcLoopMixer_ && layer && depth >= 0 && mcLoopMixer_->parent() == layer)
    layer->setChildIndex(mcLoopMixer_.get(), std::min(depth, layer->numChildren() - 1));
}

void DocClass::resize(Event* e) {
  if (disposed()) return;
  const double w = stage().stageWidth(), h = stage().stageHeight();
  if (homeScreenHolder_) {
    // Centred on the whole stage, not on the area below the bar.
    Utils::bestFit(*homeScreenHolder_, w, h * kNavHeightShare);
    homeScreenHolder_->setX((w - homeScreenHolder_->width()) / 2);
    homeScreenHolder_->setY((h - homeScreenHolder_->height()) / 2);
  }
  if (mcComputerRoom_) {
    const double below = h - topNavHeight;
    // The synthesizer fits itself: it keeps its legends readable and scrolls what that
    // leaves too large for the area.
    if (auto* synth = dynamic_cast<synth::Synthesizer*>(mcComputerRoom_.get()))
      synth->fitInto(w, below);
    else
      Utils::bestFit(*mcComputerRoom_, w, below);
    mcComputerRoom_->setX((w - mcComputerRoom_->width()) / 2);
    mcComputerRoom_->setY(topNavHeight + below / 2 - mcComputerRoom_->height() / 2);
  }
  if (mcTopNavBackground_) mcTopNavBackground_->setWidth(w);
  if (btnHome_ && btnSettings_) {
    btnHome_->setX(w - btnHome_->width() - kTopNavMargin);
    btnSettings_->setY(btnHome_->y());
    btnSettings_->setX(btnHome_->x() - btnSettings_->width() - kTopNavMargin);
  }
  fitBarText();
  DocClassBaseMaster::resize(e);
}

void DocClass::destroy() {
  Ref<DocClass> keep(this);
  if (disposed()) return;
  subs_.clear();
  destroyTools();
  destroyNav();
  // From here on nothing lays the hub out or hears from it.
  markDisposed();
  if (btnHome_) btnHome_->destroy();
  if (btnSettings_) btnSettings_->destroy();
  if (mcTopNavBackground_) mcTopNavBackground_->destroy();
  btnHome_ = btnSettings_ = nullptr;
  mcTopNavBackground_ = nullptr;
  tfBar_ = nullptr;
  // The title and the console.
  removeChildren();
  // What the hub started for this run of the app ends with it: the key tracker, the
  // console, the settings screen and the scale it measured.
  Key::shutdown();
  Tracer::destroyInstance();
  SettingsScreen::destroyCurrent();
  Utils::scaleMultiplier = 1;
  Utils::FontSizeScaleMultiplier = 1;
  topNavHeight = 30;
  DocClassBaseMaster::destroy();
  dispose();
}


}  // namespace kvApp
