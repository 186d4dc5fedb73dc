/*
 * Records device requests in member lists and posts the preset outcomes to the app loop, so no
 * callback runs inside the call that made the request.
 */
#include "platform/backend/headless/HeadlessDeviceServices.h"

#include "platform/core/AppLoop.h"
#include "platform/display/Stage.h"

namespace platform {

bool HeadlessDeviceServices::openUrl(const std::string& url, OpenFailed failed, std::string&) {
  opened_.push_back(url);
  // The reason is copied now, so changing the setting later leaves a queued failure as it was; the
  // call itself still returns true.
  if (openFailure_)
    AppLoop::instance().post([failed = std::move(failed), why = *openFailure_] { failed(why); });
  return true;
}

std::unique_ptr<DeviceServices::Chooser> HeadlessDeviceServices::openChooser(
    const ChooserRequest& request, ChooserDone done, std::string&) {
  chooserRequests_.push_back(request);
  AppLoop::instance().post([done = std::move(done), answer = chooserAnswer_] { done(answer); });
  return std::make_unique<Chooser>();
}

void HeadlessDeviceServices::setFullScreen(bool on) {
  if (on != stage_.fullScreen()) stage_.requestFullScreen(on);
}

void HeadlessDeviceServices::setOrientation(const std::string& orientation) {
  orientationRequests_.push_back(orientation);
}

}  // namespace platform
