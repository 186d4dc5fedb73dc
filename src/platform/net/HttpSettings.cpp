#include "platform/net/HttpSettings.h"

namespace platform {

HttpSettings& HttpSettings::app() {
  static HttpSettings settings;
  return settings;
}

}  // namespace platform
