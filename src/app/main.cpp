// kelvor: parses the options, picks the backend (a window, or headless on a virtual clock)
// and puts the device root on the stage.

#include <algorithm>
#include <iostream>

#include "AppSettings.h"
#include "ProgramOptions.h"
#include "ServerSettings.h"
#include "applications/kvApp/DocClassAndroid.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSettings.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/display/InputEvents.h"
#include "platform/display/KeyCode.h"
#include "platform/system/Files.h"

namespace {

int runHeadless(const ProgramOptions& o) {
  platform::HeadlessBackend backend(o.width, o.height);
  backend.stage().setFullScreenInternal(o.fullScreen);
  platform::AudioEngine& audio = platform::AudioEngine::instance();
  if (!o.audioOut.empty() && !audio.setRecordPath(o.audioOut)) {
    std::cerr << "kelvor: cannot write the sound to " << o.audioOut << "\n";
    return 1;
  }
  auto root = platform::make<kvApp::DocClassAndroid>(backend.stage());
  root = nullptr;  // the stage holds it

  platform::AppLoop& loop = platform::AppLoop::instance();
  const double end = backend.now() + o.runMs.value_or(0);
  // Frame by frame, so that a quit requested by the app ends the run on time. Nothing
  // plays the sound, so it is pulled as the virtual time passes (and recorded if asked).
  backend.advance(0);
  while (backend.now() < end && !loop.quitRequested()) {
    double step = std::min(platform::AppLoop::kFrameMs, end - backend.now());
    backend.advance(step);
    audio.pullFor(step);
  }

  int status = 0;
  if (!o.screenshot.empty() && !backend.writePng(o.screenshot)) {
    std::cerr << "kelvor: cannot write the screenshot to " << o.screenshot << "\n";
    status = 1;
  }
  audio.setRecordPath("");
  return status;
}

int runWindow(const ProgramOptions& o) {
  platform::SdlBackendOptions bo;
  bo.width = o.width;
  bo.height = o.height;
  bo.fullScreen = o.fullScreen;
  // The user cannot drag the window below the size at which the texts stay readable.
  bo.minWidth = ProgramOptions::kMinWidth;
  bo.minHeight = ProgramOptions::kMinHeight;
  platform::SdlBackend backend(bo);
  if (!backend.open()) {
    std::cerr << "kelvor: " << backend.error() << "\n"
              << "kelvor: no display to open a window on; --headless runs without one\n";
    return 1;
  }
  platform::Stage& stage = backend.stage();
  auto root = platform::make<kvApp::DocClassAndroid>(stage);
  root = nullptr;  // the stage holds it
  // A desktop window goes full screen and back on F11.
  platform::Subscription fullScreenKey =
      stage.on(platform::KeyboardEvent::KEY_DOWN, [&stage](platform::Event& e) {
        if (static_cast<platform::KeyboardEvent&>(e).keyCode == platform::KeyCode::F11)
          stage.requestFullScreen(!stage.fullScreen());
      });

  platform::AppLoop& loop = platform::AppLoop::instance();
  if (o.runMs)
    loop.schedule(loop.now() + *o.runMs, [] { platform::AppLoop::instance().requestQuit(); });
  backend.run();
  fullScreenKey.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything program-wide lives in here and ends with it, before the statics go.
  platform::Runtime runtime;
  ProgramOptions o = ProgramOptions::parse(argc, argv);
  if (o.help) {
    std::cout << ProgramOptions::usage();
    return 0;
  }
  if (!o.ok) {
    std::cerr << "kelvor: " << o.error << "\n" << ProgramOptions::usage();
    return 2;
  }
  if (!o.note.empty()) std::cerr << "kelvor: " << o.note << "\n";
  if (!o.dataDir.empty()) platform::Files::setDataDir(o.dataDir);
  if (!o.cacheDir.empty()) platform::Files::setCacheDir(o.cacheDir);
  if (o.maxSongMinutes) platform::AudioSettings::setMaxSongSeconds(*o.maxSongMinutes * 60);
  // After the data folder: the embedded server keeps its accounts and uploads there.
  std::string serverError;
  if (!ServerSettings::configure(o.serverURL, &serverError)) {
    std::cerr << "kelvor: " << serverError << "\n";
    return 2;
  }
  AppSettings::setWebsiteURL(o.websiteURL);
  AppSettings::setBrivvleURL(o.brivvleURL);
  int status = o.headless ? runHeadless(o) : runWindow(o);
  // Waits for decoding and encoding threads still at work.
  platform::AudioEngine::instance().shutdown();
  ServerSettings::shutdown();
  return status;
}
