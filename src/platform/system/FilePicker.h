#pragma once
// The desktop's own file chooser (zenity, or kdialog on KDE) for picking one file to
// open. The chooser runs as a separate program, started with an argument vector; a worker
// thread waits for it and posts the answer to the app thread, where the picker raises
// "select" (path() is the chosen file) or "cancel". Freeing the picker while the chooser
// is open closes the chooser and nothing is raised.
//
// available() is false when no chooser is installed or there is no display; browse() then
// returns false and the caller tells the user.
//
// Headless mode records each request and answers with what the test set (a path, or
// cancel), on a later loop turn like the real one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace platform {

class ChildProcess;

class FilePicker : public EventDispatcher {
 public:
  static constexpr const char* SELECT = "select";
  static constexpr const char* CANCEL = Event::CANCEL;

  struct Filter {
    std::string description;  // "MP3 Files (.mp3)"
    std::string patterns;     // "*.mp3", several separated by ";"
  };
  struct Request {
    std::string title;
    std::vector<Filter> filters;
  };

  FilePicker() = default;
  ~FilePicker() override;

  static bool available();
  // Opens the chooser. False (and nothing raised) when there is none or one is already
  // open for this picker.
  bool browse(const std::string& title, const std::vector<Filter>& filters);
  bool busy() const { return busy_; }
  // The chosen file's path after "select".
  const std::string& path() const { return path_; }

  // Headless controls.
  static void setHeadlessAvailable(bool available);
  // The answer to the next requests: a path, or nullopt for cancel.
  static void setHeadlessAnswer(std::optional<std::string> path);
  static const std::vector<Request>& headlessRequests();
  static void resetHeadless();

 private:
  bool busy_ = false;
  std::string path_;
  std::shared_ptr<ChildProcess> child_;

  void answer(std::optional<std::string> path);
  static std::vector<std::string> chooserCommand(const std::string& program,
                                                 const std::string& title,
                                                 const std::vector<Filter>& filters);
};

}  // namespace platform
