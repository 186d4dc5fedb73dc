#pragma once
// What the app asks of the device it runs on: the clipboard, keeping the screen awake,
// opening an address in the browser, the file chooser, full screen and orientation.
//
// The backend that runs the program installs its own services when it starts and removes
// them when it ends; the system classes (Clipboard, Browser, FilePicker, Screen, System)
// forward to whatever is current. This class itself is the behaviour with no backend: a
// clipboard inside the process, and nothing opened, chosen or turned.
//
// Everything here is called on the app thread, and every later answer (a chooser's
// result, a browser that failed after it started) arrives on the app thread too.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DeviceServices {
 public:
  struct FileFilter {
    std::string description;  // "MP3 Files (.mp3)"
    std::string patterns;     // "*.mp3", several separated by ";"
  };
  struct ChooserRequest {
    std::string title;
    std::vector<FileFilter> filters;
  };
  // How a chooser ended: a path, a cancel (neither a path nor a failure), or a failure
  // saying why.
  struct ChooserAnswer {
    std::optional<std::string> path;
    std::string failure;
  };
  using ChooserDone = std::function<void(const ChooserAnswer&)>;
  using OpenFailed = std::function<void(const std::string& reason)>;

  // An open chooser; dropping it closes the chooser, and its answer is never delivered.
  class Chooser {
   public:
    virtual ~Chooser() = default;
  };

  DeviceServices() = default;
  virtual ~DeviceServices();
  DeviceServices(const DeviceServices&) = delete;
  DeviceServices& operator=(const DeviceServices&) = delete;

  // The installed services of the current runtime, or the in-process default.
  static DeviceServices& current();
  // The backend's services become current (they must outlive the installation).
  static void install(DeviceServices* services);
  // These services are gone: the ones installed before them (or the default) are current.
  static void uninstall(DeviceServices* services);

  virtual void setClipboardText(const std::string& text);
  // nullopt when the clipboard holds no text.
  virtual std::optional<std::string> clipboardText();

  virtual void setKeepAwake(bool on);

  // Hands an address (already checked by Browser) to the browser. False, with reason, when
  // that failed at once; a failure found later (the opener exits with an error) comes
  // through failed.
  virtual bool openUrl(const std::string& url, OpenFailed failed, std::string& reason);

  virtual bool chooserAvailable();
  // Opens the chooser; done runs once, on a later turn of the loop, unless the returned
  // chooser is dropped first. Null, with reason, when it could not be opened.
  virtual std::unique_ptr<Chooser> openChooser(const ChooserRequest& request, ChooserDone done,
                                               std::string& reason);

  virtual void setFullScreen(bool on);
  virtual void setOrientation(const std::string& orientation);
  // The device's own orientation; nullopt when it has none (a desktop window).
  virtual std::optional<std::string> orientation();

 private:
  std::optional<std::string> clipboard_;
};

}  // namespace platform
