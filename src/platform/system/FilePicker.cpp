/*
 * Runs one chooser at a time: browse() opens it and keeps the handle, which is what busy() tests,
 * and answer() drops the handle and raises one event.
 */
#include "platform/system/FilePicker.h"

#include "platform/core/Log.h"
#include "platform/core/WeakRef.h"

namespace platform {

FilePicker::~FilePicker() = default;

bool FilePicker::available() {
  return DeviceServices::current().chooserAvailable();
}

bool FilePicker::browse(const std::string& title, const std::vector<Filter>& filters) {
  if (busy() || !available()) return false;
  // A weak reference, so an answer that arrives after the picker is gone finds nothing to call.
  WeakRef<FilePicker> weak(this);
  std::string reason;
  auto chooser = DeviceServices::current().openChooser(
      Request{title, filters},
      [weak](const DeviceServices::ChooserAnswer& a) {
        if (auto self = weak.lock()) self->answer(a);
      },
      reason);
  if (!chooser) {
    error_ = reason;
    Log::warn("file picker: cannot open the chooser: " + reason);
    return false;
  }
  error_.clear();
  chooser_ = std::move(chooser);
  return true;
}

void FilePicker::answer(const DeviceServices::ChooserAnswer& a) {
  // Dropped before any event is raised, so busy() is already false and a listener can call
  // browse() again.
  chooser_.reset();
  if (a.path) {
    path_ = *a.path;
    dispatch(SELECT);
  } else if (!a.failure.empty()) {
    error_ = a.failure;
    dispatchEvent(ErrorEvent(a.failure));
  } else {
    dispatch(CANCEL);
  }
}

}  // namespace platform
