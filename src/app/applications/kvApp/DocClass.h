#pragma once
// The hub: the top bar (title, Home, Settings), the home screen with its five buttons, and
// the one tool open at a time (Computer Room, Mixer/Recorder or Transcriber).
//
// Stacking inside the hub, bottom to top: bar background, title, Home and Settings, then
// the home screen or the Computer Room. The Mixer/Recorder's and the Transcriber's roots
// are not children: they add themselves to the stage above the hub, moved down by
// topNavHeight so that the bar stays visible.

#include <string>
#include <vector>

#include "applications/DocClassBase.h"
#include "applications/DocClassBaseMaster.h"
#include "objects/KVClip.h"
#include "objects/KVTextField.h"
#include "platform/core/Subscription.h"
#include "platform/core/Timer.h"
#include "platform/display/DisplayObject.h"
#include "ui/UIButton.h"
#include "platform/core/Ref.h"

namespace kvApp {

class DocClass : public DocClassBaseMaster {
 public:
  // Height of the top bar: the Home button's height plus the margin above and below it,
  // set once at start-up. The Mixer/Recorder sizes itself from it.
  static inline int topNavHeight = 30;
  static constexpr int kTopNavMargin = 10;
  // Where the five home buttons sit in the home screen's own units.
  static constexpr double kNavSpacing = 280;
  // Share of the stage height the home screen may take.
  static constexpr double kNavHeightShare = 0.35;
  // The bar's title gets smaller down to this size (pixels) to fit left of the buttons;
  // below it, it is cut short with an ellipsis instead.
  static constexpr int kMinBarFontSize = 11;

  // Starts the app on the stage: scale, keyboard, settings, top bar, home screen, the
  // console's greeting and the privacy notice when it was never accepted.
  explicit DocClass(platform::Stage& stage);
  ~DocClass() override;

  // The hub, when there is one.
  static DocClass* hub() { return dynamic_cast<DocClass*>(instance); }

  // Replaces the bar's title.
  void showBarText(const std::string& text = "") override;
  // The title as given; tfBar() shows it fitted into the room left of the buttons.
  const std::string& barText() const { return barText_; }
  // Stores the catalog address; an open Mixer/Recorder is made again at the same depth.
  void setLoopMixerStoredXMLURL(const std::string& url);
  // Lays out the home screen or the Computer Room and the bar, then raises KVEvent::RESIZE.
  void resize(platform::Event* e = nullptr) override;

  // Home: title "Kelvor", the open tool goes, the home screen is built again.
  void doHomeClick();
  void doSettingsClick();
  // The home buttons.
  void doCreateComputerRoom();
  void doCreateMixer();
  void doCreateTranscriber();
  void doOpenWebsite();
  void doOpenBrivvle();
  // An alert over everything telling the user what the device could not do (markup).
  void showProblem(const std::string& markup);

  // Tears down whatever is open and the bar, then leaves the stage.
  void destroy() override;

  // Parts, for the owner of the program and for tests.
  KVClip* mcTopNavBackground() const { return mcTopNavBackground_.get(); }
  ui::UIButton* btnHome() const { return btnHome_.get(); }
  ui::UIButton* btnSettings() const { return btnSettings_.get(); }
  KVTextField* tfBar() const { return tfBar_.get(); }
  KVClip* homeScreenHolder() const { return homeScreenHolder_.get(); }
  // The home buttons in row order (empty without the home screen).
  std::vector<platform::DisplayObject*> homeButtons() const;
  KVClip* mcComputerRoom() const { return mcComputerRoom_.get(); }
  DocClassBase* mcLoopMixer() const { return mcLoopMixer_.get(); }
  DocClassBase* mcTranscriber() const { return mcTranscriber_.get(); }
  // Whether start-up found the privacy notice never accepted (and so asked for it).
  bool privacyNoticeDue() const { return privacyNoticeDue_; }

  // Symbol names of the home buttons, in row order.
  static const std::vector<std::string>& homeButtonNames();

 protected:
  // The tools themselves. Each returns the new tool, or null while there is none to make.
  // The Computer Room is added to the hub by the caller; the other two add themselves to
  // the stage given to them.
  virtual platform::Ref<KVClip> makeComputerRoom();
  virtual platform::Ref<DocClassBase> makeLoopMixer(platform::Stage& stage);
  virtual platform::Ref<DocClassBase> makeTranscriber(platform::Stage& stage);

 private:
  platform::Ref<KVClip> mcTopNavBackground_;
  platform::Ref<ui::UIButton> btnHome_;
  platform::Ref<ui::UIButton> btnSettings_;
  platform::Ref<KVTextField> tfBar_;
  std::string barText_ = "Kelvor";
  int barFontSize_ = 0;      // the title's size when it fits
  double barTextInset_ = 0;  // left of the title, as much as above it at that size
  platform::Ref<KVClip> homeScreenHolder_;
  std::vector<platform::Ref<platform::DisplayObject>> navButtons_;
  std::vector<platform::Subscription> navSubs_;
  platform::Ref<KVClip> mcComputerRoom_;
  platform::Ref<DocClassBase> mcLoopMixer_;
  platform::Ref<DocClassBase> mcTranscriber_;
  platform::Delay computerRoomRelayout_;
  std::vector<platform::Subscription> subs_;
  bool privacyNoticeDue_ = false;
  bool destroyed_ = false;

  void createSettings();
  void createTopNav();
  void fitBarText();
  void showPrivacyNotice();
  void createNav();
  void destroyNav();
  void destroyTools();
  void openLoopMixer();
};

}  // namespace kvApp
