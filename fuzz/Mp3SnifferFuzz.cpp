// The server's check of uploads, on any bytes: whole, as the start of a longer file, and
// read back from a file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "server/Mp3Sniffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool whole = kvserver::Mp3Sniffer::looksLikeMp3(bytes, size);
  (void)kvserver::Mp3Sniffer::looksLikeMp3(bytes, size + 1 + size % 5000);
  (void)kvserver::Mp3Sniffer::id3Size(bytes);
  if (size > 4096) return 0;
  // The file reader must agree with the reader of the bytes.
  char path[] = "/tmp/kv-fuzz-sniff-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written && kvserver::Mp3Sniffer::fileLooksLikeMp3(path) != whole) {
    unlink(path);
    __builtin_trap();
  }
  unlink(path);
  return 0;
}
