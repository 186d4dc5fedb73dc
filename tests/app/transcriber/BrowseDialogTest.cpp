// File > New as a person fills it in: an address typed or pasted, or a file picked, and the
// texts that stop a Load.

#include "../foundation/AppFolders.h"
#include "OpenDialogTestRig.h"
#include "applications/transcriber/BrowseDialog.h"
#include "objects/Alert.h"
#include "platform/backend/headless/HeadlessDeviceServices.h"
#include "platform/display/KeyCode.h"
#include "platform/system/Clipboard.h"
#include "window/WinButton.h"

namespace transcriber_test {
namespace {

using platform::make;
using platform::Ref;
using transcriber::BrowseDialog;

// Each test starts with an open, empty dialog on a desktop of its own. The base SetUp runs before
// the dialog is made.
struct BrowseDialogTest : AppFolders {
  Desktop desk;
  Ref<BrowseDialog> dlg;
  void SetUp() override {
    AppFolders::SetUp();
    dlg = make<BrowseDialog>(desk.app, desk.layer.get());
    desk.frame();
  }
  // Typing goes to whichever field has the focus, hence the click first. A null field fails the
  // test but returns only from this helper, so the caller carries on.
  void fill(platform::TextField* field, const std::string& text) {
    ASSERT_NE(field, nullptr);
    desk.click(*field);
    desk.d.type(text);
    desk.frame();
  }
  // The app's full-stage alert on top of the stage, if one shows.
  Alert* stageAlert() {
    auto& st = desk.d.stage();
    // Goes from the topmost child down and skips alerts that are closed but still on the stage, so
    // an earlier one is not mistaken for the current one.
    for (int i = st.numChildren() - 1; i >= 0; --i)
      if (auto* a = dynamic_cast<Alert*>(st.getChildAt(i)); a && !a->closed()) return a;
    return nullptr;
  }
};

TEST_F(BrowseDialogTest, LoadNeedsAnMP3AddressOrAPickedFile) {
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> pick;
    std::string alert;  // "" when the song is handed on
  };
  const Case cases[] = {
      {"nothing given", "", std::nullopt, BrowseDialog::kNothingChosen},
      {"upper-case ending", "http://h/Song.MP3", std::nullopt, BrowseDialog::kNotMP3},
      {"no ending", "http://h/song", std::nullopt, BrowseDialog::kNotMP3},
      {"an MP3 address", "http://h/a%20b.mp3", std::nullopt, ""},
      {"a picked file wins over a bad address", "nonsense", "/music/x.MP3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is emptied and the dialog made anew for each case, because the checks below expect
    // exactly one upload and fields without leftover text.
    desk.app.uploads.clear();
    dlg = make<BrowseDialog>(desk.app, desk.layer.get());
    desk.frame();
    fill(dlg->artist(), "Tom & <Jerry>");
    fill(dlg->songName(), "Tune");
    if (!c.url.empty()) fill(dlg->url(), c.url);
    if (c.pick) {
      // The answer has to be in place before the click that asks for it. The pick may arrive some
      // frames later, hence the wait.
      desk.d.device().setChooserAnswer(*c.pick);
      desk.click(*dlg->btnBrowse());
      ASSERT_TRUE(desk.waitFor([&] { return dlg->pickedFile().has_value(); }));
      EXPECT_EQ(dlg->file()->text(), "file://" + *c.pick);
      const auto& req = desk.d.device().chooserRequests().back();
      EXPECT_EQ(req.title, "Open");
      ASSERT_EQ(req.filters.size(), 1u);
      EXPECT_EQ(req.filters[0].description, "MP3 Files (.mp3)");
      EXPECT_EQ(req.filters[0].patterns, "*.mp3");
    }
    desk.click(*dlg->btnOK());
    if (!c.alert.empty()) {
      EXPECT_NE(desk.alertText().find(c.alert), std::string::npos) << desk.alertText();
      EXPECT_TRUE(desk.app.uploads.empty());
      EXPECT_TRUE(desk.dialogOpen());
      // The alert and the refused dialog are both still up here, so both are closed before the
      // next case opens its own.
      desk.layer->closeWindow(desk.layer->alertWindow());
      dlg->doCancel();
      continue;
    }
    ASSERT_EQ(desk.app.uploads.size(), 1u);
    const Upload& u = desk.app.uploads[0];
    EXPECT_EQ(u.file, c.pick);
    EXPECT_EQ(u.artist, "Tom & <Jerry>");
    EXPECT_EQ(u.songName, "Tune");
    // A pick blanks the address. Otherwise it arrives as typed, with the %20 in a%20b.mp3 not
    // decoded.
    EXPECT_EQ(u.url, c.pick ? "" : c.url);
    EXPECT_FALSE(desk.dialogOpen());
  }
}

TEST_F(BrowseDialogTest, PasteTakesTheClipboardsTextAndTabWalksTheFields) {
  fill(dlg->url(), "typed.mp3");
  desk.click(*dlg->btnPaste());  // an empty clipboard leaves the field alone
  EXPECT_EQ(dlg->url()->text(), "typed.mp3");
  platform::Clipboard::setText("http://c/pasted.mp3");
  desk.click(*dlg->btnPaste());
  EXPECT_EQ(dlg->url()->text(), "http://c/pasted.mp3");

  desk.click(*dlg->artist());
  desk.d.key(platform::KeyCode::Tab);
  EXPECT_EQ(desk.d.stage().focus(), dlg->songName());
  desk.d.key(platform::KeyCode::Tab);
  EXPECT_EQ(desk.d.stage().focus(), dlg->url());
}

TEST_F(BrowseDialogTest, WithoutAFilePickerBrowseSaysToEnterAnAddress) {
  desk.d.device().setChooserAvailable(false);
  desk.click(*dlg->btnBrowse());
  // This message is looked for among the stage's own children, not in the layer's alert window
  // that the Load checks read.
  Alert* a = stageAlert();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tf()->text(), BrowseDialog::kNoPicker);
  EXPECT_TRUE(desk.d.device().chooserRequests().empty());
  EXPECT_FALSE(dlg->pickedFile());
}

}  // namespace
}  // namespace transcriber_test
