#include "platform/store/StoreLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace platform {
namespace {

constexpr off_t kOpeningByte = 0;
constexpr off_t kInUseByte = 1;

bool lockByte(int fd, off_t byte, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

StoreLock::~StoreLock() {
  close();
}

bool StoreLock::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

void StoreLock::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool StoreLock::beginOpening() {
  if (fd_ < 0) return false;
  // Opening takes milliseconds; a program stopped in the middle of it must not hang this one.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!lockByte(fd_, kOpeningByte, F_WRLCK, false)) {
    if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void StoreLock::endOpening() {
  if (fd_ >= 0) lockByte(fd_, kOpeningByte, F_UNLCK, false);
}

bool StoreLock::markInUse() {
  // Others take this byte for writing only while they hold the opening lock, which this
  // program holds now, so the wait is never long.
  return fd_ >= 0 && lockByte(fd_, kInUseByte, F_RDLCK, true);
}

bool StoreLock::othersHaveItOpen() {
  if (fd_ < 0) return false;
  // Taking the byte for writing succeeds only when this program is its one reader; a
  // refused conversion leaves the shared lock in place.
  if (!lockByte(fd_, kInUseByte, F_WRLCK, false)) return true;
  lockByte(fd_, kInUseByte, F_RDLCK, false);
  return false;
}

}  // namespace platform
