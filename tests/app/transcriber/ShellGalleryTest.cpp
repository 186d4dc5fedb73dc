// The Transcriber as a person sees it after opening a song, on a landscape, a large and a
// portrait stage, written to $KV_TRANSCRIBER_PNG (or the test temp folder) for looking at.
// The checks make sure the song's controls are on the stage and not covered.

#include <cstdlib>
#include <string>

#include "ShellTestRig.h"
#include "applications/transcriber/PlayTransport.h"
#include "objects/HorizontalValueSlider.h"
#include "objects/KVTextField.h"
#include "window/Win.h"
#include "window/XPwinBtn.h"

using transcriber::DocClass;

namespace {

struct Size {
  int width, height;
  const char* name;
};

class ShellGalleryTest : public transcriber_test::ShellTest,
                         public ::testing::WithParamInterface<Size> {};

}  // namespace

TEST_P(ShellGalleryTest, ASongOpenOnTheDesktop) {
  const Size size = GetParam();
  hub_test::Started<> hub(size.width, size.height);
  hub.hub->doCreateTranscriber();
  hub.driver.advance(20);
  DocClass* root = DocClass::instance();
  ASSERT_NE(root, nullptr);
  auto sound = transcriber_test::sineSong(hub.driver, 440, 3);
  auto* unit =
      root->clip()->openUnit(sound, transcriber_test::song("Kelvor Studio", "Morning Steps"));
  ASSERT_NE(unit, nullptr);
  unit->setSpeed(75);
  unit->seek(1.25 * 44100);
  hub.driver.advance(100);

  const char* dir = std::getenv("KV_TRANSCRIBER_PNG");
  const std::string out =
      std::string(dir ? dir : ::testing::TempDir()) + "/transcriber-" + size.name + ".png";
  ASSERT_TRUE(hub.driver.writePng(out)) << out;

  // The readout, the transport and the window's close button are where the stage shows them.
  platform::Stage& stage = hub.driver.stage();
  for (const platform::DisplayObject* part :
       {static_cast<const platform::DisplayObject*>(unit->readout()),
        static_cast<const platform::DisplayObject*>(unit->transport()),
        static_cast<const platform::DisplayObject*>(unit->win()->closeBtn())}) {
    const platform::Rect r = part->getBounds(&stage);
    EXPECT_GE(r.x, 0);
    EXPECT_LE(r.x + r.width, stage.stageWidth());
    EXPECT_GE(r.y, kvApp::DocClass::topNavHeight);
    EXPECT_LE(r.y + r.height, stage.stageHeight());
  }
  EXPECT_EQ(unit->readout()->text(), "0:01.2 / 0:03.0");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShellGalleryTest,
                         ::testing::Values(Size{1280, 800, "1280x800"},
                                           Size{1920, 1080, "1920x1080"},
                                           Size{800, 1280, "portrait"}),
                         [](const auto& info) { return std::string(info.param.name); });
