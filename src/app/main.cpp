// kelvor: parses the options, picks the backend (a window, or headless on a virtual clock)
// and starts the scene.

#include <algorithm>
#include <iostream>

#include "DemoScene.h"
#include "ProgramOptions.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/system/Files.h"
#include "platform/system/System.h"

namespace {

int runHeadless(const ProgramOptions& o) {
  platform::System::setHeadless(true);
  platform::HeadlessBackend backend(o.width, o.height);
  backend.stage().setFullScreenInternal(o.fullScreen);
  platform::AudioEngine& audio = platform::AudioEngine::instance();
  if (!o.audioOut.empty() && !audio.setRecordPath(o.audioOut)) {
    std::cerr << "kelvor: cannot write the sound to " << o.audioOut << "\n";
    return 1;
  }
  auto scene = platform::make<DemoScene>(backend.stage());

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
  scene->destroy();
  audio.setRecordPath("");
  return status;
}

int runWindow(const ProgramOptions& o) {
  platform::SdlBackendOptions bo;
  bo.width = o.width;
  bo.height = o.height;
  bo.fullScreen = o.fullScreen;
  platform::SdlBackend backend(bo);
  if (!backend.open()) {
    std::cerr << "kelvor: " << backend.error() << "\n"
              << "kelvor: no display to open a window on; --headless runs without one\n";
    return 1;
  }
  auto scene = platform::make<DemoScene>(backend.stage());

  platform::AppLoop& loop = platform::AppLoop::instance();
  if (o.runMs)
    loop.schedule(loop.now() + *o.runMs, [] { platform::AppLoop::instance().requestQuit(); });
  backend.run();
  scene->destroy();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramOptions o = ProgramOptions::parse(argc, argv);
  if (o.help) {
    std::cout << ProgramOptions::usage();
    return 0;
  }
  if (!o.ok) {
    std::cerr << "kelvor: " << o.error << "\n" << ProgramOptions::usage();
    return 2;
  }
  if (!o.dataDir.empty()) platform::Files::setDataDir(o.dataDir);
  if (!o.cacheDir.empty()) platform::Files::setCacheDir(o.cacheDir);
  int status = o.headless ? runHeadless(o) : runWindow(o);
  // Waits for decoding and encoding threads still at work.
  platform::AudioEngine::instance().shutdown();
  return status;
}
