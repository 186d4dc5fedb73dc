/*
 * Returns the current runtime's settings by reference, so callers can change them.
 */
#include "platform/net/HttpSettings.h"

#include "platform/core/Runtime.h"

namespace platform {

HttpSettings& HttpSettings::app() {
  return Runtime::current().get<HttpSettings>();
}

}  // namespace platform
