/*
 * Keeps one part file from its opening to its rename onto the destination. start() stores the path
 * and begins the task, which calls prepare() to open the file, receive() for each chunk, and
 * finish() or discard() to close it. fd_ and partPath_ describe the file in progress; -1 and an
 * empty path mean there is none.
 */
#include "platform/net/FileDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/Files.h"

namespace platform {

FileDownload::~FileDownload() {
  cancel();
}

void FileDownload::start(const HttpRequest& request, const std::string& destination) {
  cancel();
  destination_ = destination;
  begin(request);
}

std::string FileDownload::prepare() {
  if (destination_.empty()) return "no destination file";
  partPath_ = destination_ + ".part-XXXXXX";
  fd_ = ::mkostemp(partPath_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    std::string why = std::strerror(errno);
    partPath_.clear();
    return "cannot write " + destination_ + ": " + why;
  }
  writeErrno_ = 0;
  return "";
}

bool FileDownload::receive(const char* data, std::size_t size) {
  while (size > 0) {
    // write() may take fewer bytes than offered, so the loop goes on with the rest.
    ssize_t w = ::write(fd_, data, size);
    if (w < 0) {
      if (errno == EINTR) continue;
      writeErrno_ = errno;
      return false;
    }
    data += w;
    size -= static_cast<std::size_t>(w);
  }
  return true;
}

std::string FileDownload::failureText() const {
  return "cannot write " + destination_ + ": " + std::strerror(writeErrno_);
}

std::string FileDownload::finish() {
  bool ok = fd_ >= 0 && ::fsync(fd_) == 0;
  // close() stands before ok, so the descriptor is closed even when fsync failed.
  ok = (fd_ >= 0 && ::close(fd_) == 0) && ok;
  fd_ = -1;
  if (ok && ::rename(partPath_.c_str(), destination_.c_str()) == 0) {
    partPath_.clear();
    auto slash = destination_.find_last_of('/');
    Files::syncFolder(slash == std::string::npos ? "." : destination_.substr(0, slash));
    return "";
  }
  // Read errno before discard(), whose close and unlink may overwrite it.
  std::string why = std::strerror(errno);
  discard();
  return "cannot write " + destination_ + ": " + why;
}

void FileDownload::closePart() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void FileDownload::discard() {
  closePart();
  if (!partPath_.empty()) ::unlink(partPath_.c_str());
  partPath_.clear();
}

}  // namespace platform
