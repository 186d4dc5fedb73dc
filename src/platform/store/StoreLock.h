#pragma once
// Who else has the store open. Every program that opens the store holds a shared lock on
// its lock file for as long as it uses it, and opens or repairs it only while it holds the
// opening lock alone, so two starts never create the store side by side, and a database
// that one program finds damaged is never moved away from another that is writing into it.
//
// Open-file-description locks: each open of the lock file counts on its own, even two in
// one program, and closing some other descriptor of the file never drops them.

#include <string>

namespace platform {

class StoreLock {
 public:
  StoreLock() = default;
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Opens (or creates, mode 0600) the lock file. False with errno set when it cannot.
  bool open(const std::string& path);
  // Drops every lock and the file.
  void close();
  // Waits (a few seconds at most) until no other program opens or repairs the store.
  bool beginOpening();
  void endOpening();
  // From now on others see this program among the store's users.
  bool markInUse();
  // While opening: whether any other user has the store open.
  bool othersHaveItOpen();

 private:
  int fd_ = -1;
};

}  // namespace platform
