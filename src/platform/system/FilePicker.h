#pragma once
// Picking one file to open with the device's file chooser (the desktop's own dialog in a
// window). The answer comes on a later turn of the loop, where the picker raises "select"
// (path() is the chosen file), "cancel", or "error" (an ErrorEvent saying why the chooser
// failed; its error output is in the log). Freeing the picker while the chooser is open
// closes the chooser and nothing is raised.
//
// available() is false when the device has no chooser (none installed, no display);
// browse() then returns false and the caller tells the user.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ErrorEvent.h"
#include "platform/core/EventDispatcher.h"
#include "platform/system/DeviceServices.h"

namespace platform {

class FilePicker : public EventDispatcher {
 public:
  static constexpr const char* SELECT = "select";
  static constexpr const char* CANCEL = Event::CANCEL;
  static constexpr const char* ERROR = ErrorEvent::ERROR;

  using Filter = DeviceServices::FileFilter;
  using Request = DeviceServices::ChooserRequest;

  FilePicker() = default;
  ~FilePicker() override;

  static bool available();
  // Opens the chooser. False (and nothing raised) when there is none, it could not be
  // started (error() says why) or one is already open for this picker.
  bool browse(const std::string& title, const std::vector<Filter>& filters);
  bool busy() const { return chooser_ != nullptr; }
  // The chosen file's path after "select".
  const std::string& path() const { return path_; }
  // Why the last browse() or chooser failed; "" after a success or a cancel.
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string error_;
  std::unique_ptr<DeviceServices::Chooser> chooser_;

  void answer(const DeviceServices::ChooserAnswer& answer);
};

}  // namespace platform
