// Pictures of the settings screen, the privacy notice and the debug console on the two
// usual stage sizes, written to $KV_SETTINGS_PNG_DIR (or the test temp folder) for
// looking at. The checks make sure each picture shows what it is meant to.

#include <cstdlib>
#include <string>

#include "SettingsFixture.h"
#include "StoredKeys.h"
#include "Utils.h"

using settings_test::AppRun;
using settings_test::SettingsTest;

namespace {

std::string pngPath(const std::string& name, int w, int h) {
  const char* dir = std::getenv("KV_SETTINGS_PNG_DIR");
  std::string base = dir ? std::string(dir) + "/" : ::testing::TempDir();
  return base + name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
}

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1280, 800}, {1920, 1080}};

}  // namespace

TEST_F(SettingsTest, GalleryOfTheNoticeTheScreenAndTheConsole) {
  for (Size z : kSizes) {
    SCOPED_TRACE(std::to_string(z.w) + "x" + std::to_string(z.h));
    // Each size as a new install.
    for (const char* key : StoredKeys::all) Utils::setStoredValue(key, "");
    AppRun app(z.w, z.h);
    auto& d = app.driver;

    // A new install: the notice over the dimmed home screen.
    ASSERT_NE(app.notice(), nullptr);
    EXPECT_TRUE(d.writePng(pngPath("privacy-notice", z.w, z.h)));
    platform::Point ok = d.centreOf(*app.notice()->btn());
    EXPECT_EQ(d.rgb(static_cast<int>(ok.x) - 20, static_cast<int>(ok.y)), 0xffffffu);

    app.acceptNotice();
    app.openSettings();
    // Randomize on, the latency field being typed in.
    d.click(*app.rowLabelled("Randomize Loop Mixer")->button);
    d.click(*app.latencyField());
    d.advance(20);
    EXPECT_TRUE(d.writePng(pngPath("settings", z.w, z.h)));
    EXPECT_EQ(d.rgb(z.w - 5, z.h - 5), 0x000000u);
    platform::Point close = d.centreOf(*app.screen().btnClose());
    EXPECT_EQ(d.rgb(static_cast<int>(close.x) - 4, static_cast<int>(close.y) + 14), 0xffffffu);

    // The console, opened from the screen, left over the home screen with a few lines.
    d.click(*app.rowLabelled("Show Debugger")->button);
    app.closeSettings();
    Tracer& console = Tracer::instance();
    console.doTrace("microphonePermission()");
    console.doTrace("microphone supported");
    console.doTrace("getFile() - _1.wav");
    console.doTrace("getFile() file does not exist!");
    d.advance(20);
    EXPECT_TRUE(d.writePng(pngPath("console", z.w, z.h)));
    const double s = Utils::scaleMultiplier;
    EXPECT_EQ(d.rgb(static_cast<int>(100 * s), static_cast<int>(200 + 9 * s)), 0x0099ffu);
  }
}
