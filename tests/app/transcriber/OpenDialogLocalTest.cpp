// The dialog of songs saved on this device.

#include "../foundation/AppFolders.h"
#include "OpenDialogTestRig.h"
#include "StoredKeys.h"
#include "applications/transcriber/LocalIndex.h"
#include "applications/transcriber/OpenDialogLocal.h"
#include "utils/UtilsAir.h"
#include "window/ListBox.h"
#include "window/ListBoxRow.h"
#include "window/WinButton.h"

namespace transcriber_test {
namespace {

using platform::make;
using transcriber::LocalIndex;
using transcriber::OpenDialogLocal;
using transcriber::SongRecord;

using OpenDialogLocalTest = AppFolders;

// The song saved last is listed first, so row 1 is the one with uid 1.
TEST_F(OpenDialogLocalTest, ListsTheSavedSongsAndOpensTheOneClicked) {
  Desktop desk;
  LocalIndex::add(SongRecord::local(1, "file:///c/transcriber__1.mp3", "", ""));
  LocalIndex::add(SongRecord::local(2, "file:///c/transcriber_b.mp3", "Bea", "Second\nline"));
  auto dlg = make<OpenDialogLocal>(desk.app, desk.layer.get());
  desk.frame();
  auto* list = dlg->listBox();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->recordCount(), 2);
  // The line break is dropped from the label without a space in its place; a song with neither
  // artist nor name, as below, shows its file address.
  EXPECT_EQ(list->label(0), "Bea - Secondline");
  EXPECT_EQ(list->label(1), "file:///c/transcriber__1.mp3");

  desk.click(*dlg->btnOpen());  // nothing selected
  EXPECT_TRUE(desk.app.chosen.empty());
  desk.click(*list->row(1));
  desk.click(*dlg->btnOpen());
  ASSERT_EQ(desk.app.chosen.size(), 1u);
  EXPECT_EQ(desk.app.chosen[0].uid(), "1");
  EXPECT_FALSE(desk.dialogOpen());
}

TEST_F(OpenDialogLocalTest, AnIndexThatDoesNotReadClosesTheDialog) {
  Desktop desk;
  // Neither element is closed, so this is not well-formed XML. It is stored before the dialog is
  // made, which closes itself without a frame having to pass; the Ref keeps it readable
  // afterwards.
  utils::UtilsAir::setStoredValue(StoredKeys::localFiles, "<record><track>");
  auto dlg = make<OpenDialogLocal>(desk.app, desk.layer.get());
  EXPECT_FALSE(desk.dialogOpen());
  EXPECT_TRUE(dlg->records().empty());
}

}  // namespace
}  // namespace transcriber_test
