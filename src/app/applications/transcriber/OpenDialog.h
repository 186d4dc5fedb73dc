#pragma once
// The open dialog: the stored song list (File > Open) or the server's demo list (File >
// Open Demo) in a list box; Open hands the selected record to the application's loader,
// Delete removes a stored entry after a confirmation, Cancel closes.
//
// Making the dialog runs the song list's reset (SongList::applyReset).

#include <string>
#include <vector>

#include "applications/transcriber/SongRecord.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "platform/core/WeakRef.h"
#include "window/DialogBox.h"

class Confirm;
class KVTextField;

namespace ui {
class ListBox;
}  // namespace ui

namespace utils {
class Preloader;
}  // namespace utils

namespace window {
class DialogBoxManager;
class WinButton;
}  // namespace window

namespace transcriber {

class SongDialogHost;

class OpenDialog : public window::DialogBox {
 public:
  static constexpr const char* kDrawing = "transcriberOpenDialog";
  static constexpr const char* kDemoListPath = "/xml/demoSongList.php";
  static constexpr const char* kEmptyText =
      "You don't have any files to open yet.<br><br>Go to File->New to add one.";
  static constexpr const char* kDemoFailure = "The demo list could not be loaded.";

  // demo: the server's demo list instead of the stored song list. The host must outlive
  // the dialog (the application owns the dialog layer).
  OpenDialog(SongDialogHost& host, bool demo, window::DialogBoxManager* layer = nullptr);
  ~OpenDialog() override;

  // One row per record: number (from 1), label, the track's id.
  using Row = std::vector<std::string>;
  const std::vector<Row>& rows() const { return rows_; }
  const std::vector<SongRecord>& records() const { return records_; }
  // Whether it lists the demo list (false again once a delete has shown the stored list).
  bool showingDemo() const { return demo_; }

  void doOpen();
  void doDelete();
  void doCancel();

  ui::ListBox* listBox() const { return list_.get(); }
  // The empty text or the demo list's failure, while one shows (null otherwise).
  KVTextField* message() const { return message_.get(); }
  Confirm* confirmation() const { return confirm_.get(); }
  window::WinButton* btnOpen() const;
  window::WinButton* btnCancel() const;
  window::WinButton* btnDelete() const;

  void destroy() override;

 private:
  void readSongList();
  void fetchDemoList();
  void doDemoList();
  void doDemoListError(const std::string& reason);
  void showRecords(std::vector<SongRecord> records);
  void showMessage(const std::string& html);
  void clearMessage();
  void doConfirmDelete();

  SongDialogHost& host_;
  bool demo_;
  std::vector<Row> rows_;
  std::vector<SongRecord> records_;
  platform::Ref<ui::ListBox> list_;
  platform::Ref<KVTextField> message_;
  platform::Ref<utils::Preloader> loader_;
  platform::WeakRef<Confirm> confirm_;
  std::vector<platform::Subscription> subs_;
  std::vector<platform::Subscription> loaderSubs_;
  platform::Subscription confirmSub_;
};

}  // namespace transcriber
