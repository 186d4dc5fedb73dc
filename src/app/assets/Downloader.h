#pragma once
// Copies a remote file into a local one, and hands out numbered names in the app's cache
// folder for recordings and downloads. One Downloader per transfer.
//
// Events, in order: "open" when the transfer is under way, "progress" (ProgressEvent) as data
// arrives, then either "complete" followed by DownloadEvent::DOWNLOAD_COMPLETE, or
// DownloadEvent::ERROR with the platform's text for the failure. The bytes go to a file
// beside the destination and replace it only once they are all there, so "complete" finds
// the whole file closed at the destination, and a failed transfer leaves nothing of itself
// behind. Dropping the last reference to a Downloader stops its transfer silently.

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/ProgressEvent.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace platform {
class FileDownload;
}  // namespace platform

namespace assets {

class Downloader : public platform::EventDispatcher {
 public:
  static constexpr const char* OPEN = platform::Event::OPEN;
  static constexpr const char* PROGRESS = platform::ProgressEvent::PROGRESS;
  static constexpr const char* COMPLETE = platform::Event::COMPLETE;
  static constexpr const char* FOLDER_NAME = "kelvor";

  // The "kelvor" folder in the cache folder, created when missing.
  static std::string SAVE_FOLDER();
  // SAVE_FOLDER/n + suffix for the next n of StoredKeys::transcriberFileIncrement ("1.mp3",
  // "2.mp3", …), shared by recordings and downloads. A number whose file is already there
  // (the store was lost, the cache kept) is passed over, so nothing is overwritten. ""
  // when the suffix would make the name leave the folder.
  static std::string nextIncrementedFile(const std::string& suffix);
  // Whether a file is at the path or file URL.
  static bool fileExists(const std::string& pathOrUrl);

  Downloader();
  ~Downloader() override;

  // Starts copying url into destination (a path whose folder exists); a transfer still
  // running is stopped first.
  void download(const std::string& url, const std::string& destination);
  // Stops the transfer (nothing more is raised), deletes the destination and forgets it.
  void cancel();

  const std::string& url() const { return url_; }
  const std::string& destination() const { return destination_; }
  bool running() const;

 private:
  std::string url_;
  std::string destination_;
  platform::Ref<platform::FileDownload> task_;
  std::vector<platform::Subscription> subs_;

  void doProgress(const platform::ProgressEvent& e);
  void doComplete();
  void doError(const std::string& text);
  void stop();
};

}  // namespace assets
