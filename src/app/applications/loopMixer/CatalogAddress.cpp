/*
 * The stored address wins whenever it is not empty; the default is built afresh on each call, so
 * it follows the current server base URL.
 */
#include "applications/loopMixer/CatalogAddress.h"

#include "AppSettings.h"
#include "StoredKeys.h"
#include "Utils.h"

namespace loopMixer {

std::string CatalogAddress::defaultURL() {
  return AppSettings::serverBaseURL() + kDefaultPath;
}

std::string CatalogAddress::current() {
  std::string stored = Utils::getStoredValue(StoredKeys::loopMixerXMLURL);
  return stored.empty() ? defaultURL() : stored;
}

}  // namespace loopMixer
