/*
 * Runs separate programs to open addresses and to choose files. openUrl() and openChooser() take
 * the same path: find the program, start it, then let a worker collect its output and exit status
 * and post the outcome to the AppLoop. A failure to start comes back at once through reason, a
 * later one through the callback. The child is shared, because the worker and the chooser's handle
 * both use it.
 */
#include "platform/backend/DesktopDeviceServices.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Workers.h"
#include "platform/system/ChildProcess.h"

namespace platform {
namespace {

// kdialog comes first only when the desktop names KDE; otherwise zenity is preferred and kdialog
// is the fallback. An empty result means neither was found. The variable is searched rather than
// compared, as it can hold a list such as ubuntu:GNOME.
std::string chooserProgram() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  std::string kdialog = ChildProcess::findOnPath("kdialog");
  if (desktop && std::strstr(desktop, "KDE") && !kdialog.empty()) return kdialog;
  std::string zenity = ChildProcess::findOnPath("zenity");
  return zenity.empty() ? kdialog : zenity;
}

// A variable that is set but empty counts as no display.
bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::string spaced(const std::string& patterns) {
  std::string out = patterns;
  for (char& c : out)
    if (c == ';') c = ' ';
  return out;
}

std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The helper's error output into the log, a line at a time, so the user (or whoever reads
// the console) sees what the helper said.
void logErrorOutput(const std::string& who, const std::string& err) {
  std::size_t from = 0;
  while (from < err.size()) {
    std::size_t to = err.find('\n', from);
    if (to == std::string::npos) to = err.size();
    std::string line = err.substr(from, to - from);
    // Control characters become spaces, so each log entry stays one plain line. The cast matters
    // where char is signed: UTF-8 bytes would be negative there and be blanked as well.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (!line.empty()) Log::warn(who + ": " + line);
    from = to + 1;
  }
}

std::string openerFailure(int code) {
  // xdg-open's documented exit statuses.
  switch (code) {
    case -1:
      return "the browser opener was stopped";
    case 2:
      return "xdg-open could not find the address (exit status 2)";
    case 3:
      return "no browser was found to open it (xdg-open exit status 3)";
    case 4:
      return "the browser could not open it (xdg-open exit status 4)";
    default:
      return "xdg-open failed (exit status " + std::to_string(code) + ")";
  }
}

// Closes the chooser when the picker lets go of it.
class DesktopChooser : public DeviceServices::Chooser {
 public:
  explicit DesktopChooser(std::shared_ptr<ChildProcess> child) : child_(std::move(child)) {}
  // This also runs when the dialog has already ended by itself, so terminate() is called on
  // finished children too.
  ~DesktopChooser() override { child_->terminate(); }

 private:
  std::shared_ptr<ChildProcess> child_;
};

}  // namespace

bool DesktopDeviceServices::openUrl(const std::string& url, OpenFailed failed,
                                    std::string& reason) {
  std::string opener = ChildProcess::findOnPath("xdg-open");
  if (opener.empty()) {
    reason = "xdg-open is not installed";
    return false;
  }
  auto child = std::make_shared<ChildProcess>();
  if (!child->start({opener, url}, false)) {
    reason = "cannot start xdg-open: " + child->errorText();
    return false;
  }
  // The callback travels through the worker into the posted task, so it runs on the app loop and
  // not on the worker's thread. It is called only for a non-zero exit status; success is not
  // reported.
  Workers::run([child, failed = std::move(failed)] {
    // At the program's end nobody is left to tell; the opener is left to finish alone.
    ChildProcess::Output output = child->collect([] { return Workers::stopping(); });
    // collect() may have come back because the program is stopping. Leaving before wait() keeps a
    // browser opener that is still running from holding up the exit.
    if (Workers::stopping()) return;
    int code = child->wait();
    if (code == 0) return;
    logErrorOutput("xdg-open", output.err);
    AppLoop::instance().post([failed, code] { failed(openerFailure(code)); });
  });
  return true;
}

bool DesktopDeviceServices::chooserAvailable() {
  return hasDisplay() && !chooserProgram().empty();
}

// The two programs take filters differently. For the description Images and the patterns
// a.png;b.jpg, kdialog gets the line "a.png b.jpg|Images" inside one argument shared by all
// filters, while zenity gets an option of its own, "--file-filter=Images | a.png b.jpg". Each
// argument is a separate vector element, so spaces in a title need no quoting.
std::vector<std::string> DesktopDeviceServices::chooserCommand(const std::string& program,
                                                               const ChooserRequest& request) {
  std::vector<std::string> argv{program};
  if (baseName(program) == "kdialog") {
    const char* home = std::getenv("HOME");
    std::string filter;
    for (const auto& f : request.filters) {
      if (!filter.empty()) filter += "\n";
      filter += spaced(f.patterns) + "|" + f.description;
    }
    // kdialog tells the start directory and the filter apart by position, so a directory is passed
    // even when HOME is not set.
    argv.insert(argv.end(), {"--title", request.title, "--getopenfilename", home ? home : "/"});
    if (!filter.empty()) argv.push_back(filter);
  } else {
    argv.push_back("--file-selection");
    argv.push_back("--title=" + request.title);
    for (const auto& f : request.filters)
      argv.push_back("--file-filter=" + f.description + " | " + spaced(f.patterns));
  }
  return argv;
}

// The caller must keep the returned handle until done has been called, since destroying it
// terminates the dialog. A null result means no dialog was started, and done will not be called.
std::unique_ptr<DeviceServices::Chooser> DesktopDeviceServices::openChooser(
    const ChooserRequest& request, ChooserDone done, std::string& reason) {
  std::string program = chooserProgram();
  if (program.empty()) {
    reason = "no file chooser (zenity or kdialog) is installed";
    return nullptr;
  }
  auto child = std::make_shared<ChildProcess>();
  if (!child->start(chooserCommand(program, request), true)) {
    reason = "cannot start " + baseName(program) + ": " + child->errorText();
    return nullptr;
  }
  std::string name = baseName(program);
  Workers::run([child, name, done = std::move(done)] {
    // The program is ending: the dialog goes with it.
    ChildProcess::Output output = child->collect([child] {
      if (!Workers::stopping()) return false;
      child->terminate();
      return true;
    });
    // Reached at the program's end too, but then the child has been told to terminate, so this
    // does not wait for the user.
    int code = child->wait();
    std::string out = output.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    DeviceServices::ChooserAnswer answer;
    // Only a single absolute path is accepted: "/home/a.png" passes. A relative name or a second
    // line leaves the answer empty, which at exit status 0 reads as a cancel.
    if (code == 0 && !out.empty() && out[0] == '/' && out.find('\n') == std::string::npos) {
      answer.path = out;
    } else if (code >= 2 || code < 0) {
      // 0 without a path and 1 are the user's cancel; anything else went wrong (a closed
      // picker's chooser is killed too, but its answer is never delivered).
      logErrorOutput(name, output.err);
      answer.failure = code < 0 ? "the file chooser was stopped"
                                : "the file chooser failed (" + name + " exit status " +
                                      std::to_string(code) + ")";
    }
    AppLoop::instance().post([done, answer] { done(answer); });
  });
  return std::make_unique<DesktopChooser>(child);
}

}  // namespace platform
