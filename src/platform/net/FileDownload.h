#pragma once
// Streams an answer into a file as it arrives. Events as HttpTask.
//
// The bytes go to a temporary file beside the destination; only a complete answer is
// synced and renamed onto the destination, and that happens before "complete" is raised.
// After a failure or a cancel the temporary file is removed and the destination is left
// as it was, so a file at the destination is always a whole one.

#include <string>

#include "platform/net/HttpTask.h"

namespace platform {

class FileDownload : public HttpTask {
 public:
  FileDownload() = default;
  ~FileDownload() override;

  // The destination's folder must exist.
  void start(const HttpRequest& request, const std::string& destination);
  void start(const std::string& url, const std::string& destination) {
    start(HttpRequest::get(url), destination);
  }

  const std::string& destination() const { return destination_; }

 protected:
  std::string prepare() override;
  bool receive(const char* data, std::size_t size) override;
  std::string failureText() const override;
  std::string finish() override;
  void discard() override;

 private:
  std::string destination_;
  std::string partPath_;
  int fd_ = -1;
  int writeErrno_ = 0;
  void closePart();
};

}  // namespace platform
