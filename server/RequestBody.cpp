/*
 * Appends the body to `out` piece by piece; bytes already in `out` count toward `cap`.
 */
#include "server/RequestBody.h"

#include <httplib.h>

namespace kvserver {

RequestBody::Result RequestBody::read(const httplib::ContentReader& reader, size_t cap,
                                      std::string& out) {
  bool tooLarge = false;
  const bool ok = reader([&](const char* data, size_t length) {
    if (out.size() + length > cap) {
      tooLarge = true;
      return false;
    }
    out.append(data, length);
    return true;
  });
  // Tested first, because stopping the reader from the callback makes it report failure too.
  if (tooLarge) return Result::TooLarge;
  return ok ? Result::Ok : Result::Failed;
}

}  // namespace kvserver
