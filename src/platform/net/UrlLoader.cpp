/*
 * Gathers the body in one vector, emptied at each load and on discard.
 */
#include "platform/net/UrlLoader.h"

#include <new>

namespace platform {

UrlLoader::~UrlLoader() {
  cancel();
}

void UrlLoader::load(const HttpRequest& request) {
  data_.clear();
  begin(request);
}

bool UrlLoader::receive(const char* data, std::size_t size) {
  // Running out of memory becomes a false return, since an exception must not unwind through
  // libcurl.
  try {
    data_.insert(data_.end(), reinterpret_cast<const std::uint8_t*>(data),
                 reinterpret_cast<const std::uint8_t*>(data) + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void UrlLoader::discard() {
  data_.clear();
}

}  // namespace platform
