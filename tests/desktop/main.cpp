// kv_test_desktop: the window toolkit's desktop in a real window, for end-to-end runs.
//
//   kv_test_desktop [--size WxH] [--run-ms MS] [--scene showcase]
//
// Standard output says where the windows and menus are (DesktopReport.h). The showcase
// scene opens the Show menu, a dialog and an alert over it once the window is up.

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "TestDesktop.h"
#include "Utils.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "window/Win.h"
#include "window/WindowManager.h"

namespace {

struct Options {
  int width = 1280, height = 800;
  std::optional<double> runMs;
  std::string scene;
  std::string error;
};

bool parseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  const long pw = std::strtol(s.c_str(), &end, 10);
  if (end != s.c_str() + x) return false;
  const long ph = std::strtol(s.c_str() + x + 1, &end, 10);
  if (*end != '\0' || pw < 100 || ph < 100 || pw > 16384 || ph > 16384) return false;
  w = static_cast<int>(pw);
  h = static_cast<int>(ph);
  return true;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--size" && hasValue) {
      if (!parseSize(argv[++i], o.width, o.height)) o.error = "--size wants WxH";
    } else if (a == "--run-ms" && hasValue) {
      char* end = nullptr;
      const double ms = std::strtod(argv[++i], &end);
      if (*end != '\0' || ms < 0) o.error = "--run-ms wants a number of milliseconds";
      o.runMs = ms;
    } else if (a == "--scene" && hasValue) {
      o.scene = argv[++i];
      if (o.scene != "showcase") o.error = "unknown scene " + o.scene;
    } else {
      o.error = "unknown option " + a;
    }
    if (!o.error.empty()) break;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  platform::Runtime runtime;
  const Options o = parse(argc, argv);
  if (!o.error.empty()) {
    std::cerr << "kv_test_desktop: " << o.error << "\n"
              << "usage: kv_test_desktop [--size WxH] [--run-ms MS] [--scene showcase]\n";
    return 2;
  }
  platform::SdlBackendOptions bo;
  bo.width = o.width;
  bo.height = o.height;
  bo.title = "kv_test_desktop";
  platform::SdlBackend backend(bo);
  if (!backend.open()) {
    std::cerr << "kv_test_desktop: " << backend.error() << "\n";
    return 1;
  }
  Utils::scaleMultiplier = 1;
  Utils::FontSizeScaleMultiplier = 1;
  auto desktop = platform::make<TestDesktop>(backend.stage());

  platform::AppLoop& loop = platform::AppLoop::instance();
  if (o.scene == "showcase") {
    // After the first frames, so that everything is laid out as a person would find it.
    loop.schedule(loop.now() + 200, [d = desktop.get()] {
      // Apart, so that each window shows whole: the first and second inactive, the third
      // active, clear of the dialog in the middle.
      const double places[][2] = {{40, 60}, {900, 60}, {860, 480}};
      int k = 0;
      for (const auto& [name, win] : d->application()->windowManager()->windows()) {
        if (k == 3) break;
        win->setPosition(places[k][0], places[k][1]);
        ++k;
      }
      d->openMenu("Show");
      d->application()->openDialog();
      d->application()->openAlert("An alert over the dialog, and the Show menu open beneath.");
    });
  }
  if (o.runMs)
    loop.schedule(loop.now() + *o.runMs, [] { platform::AppLoop::instance().requestQuit(); });
  backend.run();
  desktop->destroy();
  desktop = nullptr;
  return 0;
}
