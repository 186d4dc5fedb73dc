#pragma once
// The headless backend's device services: nothing leaves the process. Each request is
// recorded (addresses opened, chooser requests, screen requests) and answered as the test
// set it, on a later turn of the loop like the real ones. The clipboard is the in-process
// one.

#include <optional>
#include <string>
#include <vector>

#include "platform/system/DeviceServices.h"

namespace platform {

class Stage;

class HeadlessDeviceServices : public DeviceServices {
 public:
  explicit HeadlessDeviceServices(Stage& stage) : stage_(stage) {}

  bool openUrl(const std::string& url, OpenFailed failed, std::string& reason) override;
  bool chooserAvailable() override { return chooserAvailable_; }
  std::unique_ptr<Chooser> openChooser(const ChooserRequest& request, ChooserDone done,
                                       std::string& reason) override;
  void setKeepAwake(bool on) override { keepAwake_ = on; }
  // Turns the stage as a window would (it raises the stage's full-screen event).
  void setFullScreen(bool on) override;
  void setOrientation(const std::string& orientation) override;
  std::optional<std::string> orientation() override { return deviceOrientation_; }

  // The addresses handed to the browser, oldest first.
  const std::vector<std::string>& opened() const { return opened_; }
  // The next addresses open and then fail with this reason (nullopt: they open).
  void setOpenFailure(std::optional<std::string> reason) { openFailure_ = std::move(reason); }

  const std::vector<ChooserRequest>& chooserRequests() const { return chooserRequests_; }
  void setChooserAvailable(bool available) { chooserAvailable_ = available; }
  // The answer to the next chooser requests: a path, a cancel (nullopt) or a failure.
  void setChooserAnswer(std::optional<std::string> path) { chooserAnswer_ = {std::move(path), ""}; }
  void setChooserFailure(const std::string& reason) { chooserAnswer_ = {std::nullopt, reason}; }

  bool keepAwake() const { return keepAwake_; }
  const std::vector<std::string>& orientationRequests() const { return orientationRequests_; }
  // The orientation the device reports (nullopt: none of its own, the last request counts).
  void setDeviceOrientation(std::optional<std::string> o) { deviceOrientation_ = std::move(o); }

 private:
  Stage& stage_;
  std::vector<std::string> opened_;
  std::optional<std::string> openFailure_;
  std::vector<ChooserRequest> chooserRequests_;
  bool chooserAvailable_ = true;
  ChooserAnswer chooserAnswer_;
  bool keepAwake_ = false;
  std::vector<std::string> orientationRequests_;
  std::optional<std::string> deviceOrientation_;
};

}  // namespace platform
