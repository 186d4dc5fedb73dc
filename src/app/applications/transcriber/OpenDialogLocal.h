#pragma once
// The dialog of songs saved on this device (the local index) in a window list box: Open
// hands the selected record to the application's loader, Cancel closes. An index that
// does not read closes the dialog at once.

#include <vector>

#include "applications/transcriber/SongRecord.h"
#include "platform/core/Subscription.h"
#include "window/DialogBox.h"

namespace window {
class DialogBoxManager;
class ListBox;
class WinButton;
}  // namespace window

namespace transcriber {

class SongDialogHost;

class OpenDialogLocal : public window::DialogBox {
 public:
  static constexpr const char* kDrawing = "transcriberOpenDialogLocal";

  explicit OpenDialogLocal(SongDialogHost& host, window::DialogBoxManager* layer = nullptr);
  ~OpenDialogLocal() override;

  const std::vector<SongRecord>& records() const { return records_; }
  void doOpen();
  void doCancel();

  window::ListBox* listBox() const;
  window::WinButton* btnOpen() const;
  window::WinButton* btnCancel() const;

  void destroy() override;

 private:
  SongDialogHost& host_;
  std::vector<SongRecord> records_;
  std::vector<int> numbers_;  // the list's identifiers, beside records_
  std::vector<platform::Subscription> subs_;
};

}  // namespace transcriber
