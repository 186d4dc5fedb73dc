#pragma once
// The result of a Downloader's transfer: DOWNLOAD_COMPLETE once the whole file is at its
// destination, ERROR when the transfer failed (message: the platform's text for why).

#include <string>

#include "platform/core/Event.h"
#include "platform/system/Files.h"

namespace assets {

class DownloadEvent : public platform::Event {
 public:
  static constexpr const char* DOWNLOAD_COMPLETE = "DownloadComplete";
  static constexpr const char* ERROR = "DownloadError";

  DownloadEvent(std::string type, std::string source, std::string destination,
                std::string text = "")
      : platform::Event(std::move(type)),
        url(std::move(source)),
        file(std::move(destination)),
        message(std::move(text)) {}

  std::string url;      // the source address
  std::string file;     // the destination's path
  std::string message;  // "" unless it is an error

  // [DownloadEvent type="…" bubbles=false cancelable=false]: url -> file URL
  std::string toString() const {
    return std::string("[DownloadEvent type=\"") + type() +
           "\" bubbles=" + (bubbles() ? "true" : "false") +
           " cancelable=" + (cancelable() ? "true" : "false") + "]: " + url + " -> " +
           platform::Files::fileUrl(file);
  }
};

}  // namespace assets
