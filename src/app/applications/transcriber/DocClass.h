#pragma once
// The Transcriber's root: a zoomed layer (holder) with the desktop application and, above
// it, the modal dialog layer. instance() is how dialogs reach the application (clip()),
// the local save and the desktop's zoom.
//
// The zoom (stageScale) is program-wide and outlives the Transcriber within one run; Bigger
// and Smaller change it by half and store it, and it is always kept between kMinScale and
// kMaxScale so that the menu bar stays within reach.

#include <cstdint>
#include <string>
#include <vector>

#include "applications/DocClassBase.h"
#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace platform {
class Stage;
}  // namespace platform

namespace window {
class DialogBoxManager;
}  // namespace window

namespace transcriber {

class Transcriber;

class DocClass : public DocClassBase {
 public:
  static constexpr double kStartScale = 1.2;
  // A stage wider than kWideStage starts at kWideScale.
  static constexpr double kWideStage = 1000;
  static constexpr double kWideScale = 2.1;
  static constexpr double kScaleStep = 1.5;
  static constexpr double kMinScale = 0.5;
  static constexpr double kMaxScale = 4;
  static constexpr const char* kSaveFolder = "KVTranscriber";
  static constexpr const char* kLocalPrefix = "transcriber_";
  static constexpr const char* kBackdropColour = "3a6ea5";

  ~DocClass() override;

  // The root while one exists (null otherwise).
  static DocClass* instance();
  // The desktop's zoom, held in [kMinScale, kMaxScale].
  static double stageScale();
  static void setStageScale(double s);
  // The scale as stored: its shortest text that reads back to the same number.
  static std::string scaleText(double s);
  // A stored scale read as a number and held in range; nothing when it does not read.
  static bool readScale(const std::string& text, double& out);
  // "mobile" once a root has started in this run.
  static const std::string& playerType();

  bool isMobile = false;
  // What the save dialog explains.
  std::string saveMessage;

  platform::Container* holder() const { return holder_.get(); }
  Transcriber* clip() const { return clip_.get(); }
  window::DialogBoxManager* dialogBoxManager() const { return dialogBoxManager_.get(); }

  // The folder of local saves in the cache folder, made when first asked for ("" when it
  // cannot be made).
  static std::string saveFolder();
  // The file "transcriber_" + the name's last path component in saveFolder() ("" when the
  // name leaves no usable file name).
  static std::string localFileFromURL(const std::string& name);

  // Writes the MP3 bytes to the local file of the name (a numbered one when empty) and puts
  // its record in front of the local index; false, with the index untouched, when the file
  // cannot be written.
  virtual bool saveLocal(const std::vector<std::uint8_t>& bytes, const std::string& name,
                         const std::string& artist, const std::string& songName);
  // The dialog of locally saved files.
  virtual void openLocal() {}
  // The other landscape orientation.
  virtual void rotate() {}
  // The application's own fullscreen command is the one the menu reaches.
  virtual void fullscreen() {}

  // The zoom by kScaleStep up or down, applied and stored.
  void bigger();
  void smaller();
  // The holder shows the current zoom.
  void sizeHolder();

  void resize(platform::Event* e = nullptr) override;
  // The hub moves the root below its bar; the backdrop follows.
  void setY(double v) override;
  // Ends the desktop (every song stops with its window) and leaves the stage.
  void destroy() override;

 protected:
  explicit DocClass(platform::Stage* stage);
  static void setPlayerType(const std::string& type);
  // The backdrop, the holder with the dialog layer and the application, and the cursor
  // arrows over them.
  void buildDesktop();

  platform::Ref<KVClip> backdrop_;
  platform::Ref<KVClip> holder_;
  platform::Ref<Transcriber> clip_;
  platform::Ref<window::DialogBoxManager> dialogBoxManager_;

 private:
  void changeScale(bool up);
};

}  // namespace transcriber
