#include "platform/system/FilePicker.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/system/ChildProcess.h"
#include "platform/system/System.h"
#include "platform/core/WeakRef.h"

namespace platform {
namespace {

bool gHeadlessAvailable = true;
std::optional<std::string> gHeadlessAnswer;
std::vector<FilePicker::Request> gHeadlessRequests;

std::string chooserProgram() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  std::string kdialog = ChildProcess::findOnPath("kdialog");
  if (desktop && std::strstr(desktop, "KDE") && !kdialog.empty()) return kdialog;
  std::string zenity = ChildProcess::findOnPath("zenity");
  return zenity.empty() ? kdialog : zenity;
}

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

}  // namespace

FilePicker::~FilePicker() {
  if (child_) child_->terminate();
}

bool FilePicker::available() {
  if (System::headless()) return gHeadlessAvailable;
  return hasDisplay() && !chooserProgram().empty();
}

std::vector<std::string> FilePicker::chooserCommand(const std::string& program,
                                                    const std::string& title,
                                                    const std::vector<Filter>& filters) {
  std::vector<std::string> argv{program};
  bool kdialog = program.size() >= 7 && program.compare(program.size() - 7, 7, "kdialog") == 0;
  if (kdialog) {
    const char* home = std::getenv("HOME");
    std::string filter;
    for (const auto& f : filters) {
      if (!filter.empty()) filter += "\n";
      filter += spaced(f.patterns) + "|" + f.description;
    }
    argv.insert(argv.end(), {"--title", title, "--getopenfilename", home ? home : "/"});
    if (!filter.empty()) argv.push_back(filter);
  } else {
    argv.push_back("--file-selection");
    argv.push_back("--title=" + title);
    for (const auto& f : filters)
      argv.push_back("--file-filter=" + f.description + " | " + spaced(f.patterns));
  }
  return argv;
}

bool FilePicker::browse(const std::string& title, const std::vector<Filter>& filters) {
  if (busy_ || !available()) return false;
  WeakRef<FilePicker> weak(this);
  if (System::headless()) {
    gHeadlessRequests.push_back(Request{title, filters});
    busy_ = true;
    AppLoop::instance().post([weak, answer = gHeadlessAnswer] {
      if (auto self = weak.lock()) self->answer(answer);
    });
    return true;
  }
  auto child = std::make_shared<ChildProcess>();
  if (!child->start(chooserCommand(chooserProgram(), title, filters), true)) {
    Log::warn("file picker: cannot start the chooser");
    return false;
  }
  busy_ = true;
  child_ = child;
  AppLoop::instance().beginWork();
  std::thread([child, weak] {
    std::string out = child->readOutput();
    int code = child->wait();
    std::optional<std::string> picked;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // One absolute path is an answer; anything else (cancel, an error) is a cancel.
    if (code == 0 && !out.empty() && out[0] == '/' && out.find('\n') == std::string::npos)
      picked = out;
    AppLoop& loop = AppLoop::instance();
    loop.post([weak, picked] {
      if (auto self = weak.lock()) self->answer(picked);
    });
    loop.endWork();
  }).detach();
  return true;
}

void FilePicker::answer(std::optional<std::string> picked) {
  busy_ = false;
  child_.reset();
  if (picked) {
    path_ = *picked;
    dispatch(SELECT);
  } else {
    dispatch(CANCEL);
  }
}

void FilePicker::setHeadlessAvailable(bool available) {
  gHeadlessAvailable = available;
}
void FilePicker::setHeadlessAnswer(std::optional<std::string> path) {
  gHeadlessAnswer = std::move(path);
}
const std::vector<FilePicker::Request>& FilePicker::headlessRequests() {
  return gHeadlessRequests;
}
void FilePicker::resetHeadless() {
  gHeadlessAvailable = true;
  gHeadlessAnswer.reset();
  gHeadlessRequests.clear();
}

}  // namespace platform
