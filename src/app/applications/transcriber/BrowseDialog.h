#pragma once
// File > New: a song from a pasted MP3 address or from a picked MP3 file, with its artist
// and song name. Load hands them to the application's uploadFile.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "window/DialogBox.h"

namespace platform {
class FilePicker;
class TextField;
}  // namespace platform

namespace window {
class DialogBoxManager;
class WinButton;
}  // namespace window

namespace transcriber {

class SongDialogHost;

class BrowseDialog : public window::DialogBox {
 public:
  static constexpr const char* kDrawing = "transcriberBrowseDialog";
  static constexpr const char* kNoPicker =
      "You can't browse for files on this device.  Please enter an mp3 file from url.";
  static constexpr const char* kNothingChosen =
      "You have not selected a URL or file with the browse button.";
  static constexpr const char* kNotMP3 = "URL must be an mp3.";

  explicit BrowseDialog(SongDialogHost& host, window::DialogBoxManager* layer = nullptr);
  ~BrowseDialog() override;

  void doPaste();
  void doBrowse();
  void doLoad();
  void doCancel();

  // The picked file's path, once one was picked.
  const std::optional<std::string>& pickedFile() const { return picked_; }

  platform::TextField* artist() const;
  platform::TextField* songName() const;
  platform::TextField* url() const;
  platform::TextField* file() const;
  window::WinButton* btnOK() const;
  window::WinButton* btnCancel() const;
  window::WinButton* btnBrowse() const;
  window::WinButton* btnPaste() const;

  void destroy() override;

 private:
  void doPicked();

  SongDialogHost& host_;
  std::optional<std::string> picked_;
  platform::Ref<platform::FilePicker> picker_;
  std::vector<platform::Subscription> subs_;
  std::vector<platform::Subscription> pickerSubs_;
};

}  // namespace transcriber
