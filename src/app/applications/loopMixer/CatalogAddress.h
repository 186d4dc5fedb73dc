#pragma once
// Where the loop mixer's catalog comes from: the stored address, or the server's own
// catalog while none was chosen.

#include <string>

namespace loopMixer {

class CatalogAddress {
 public:
  static constexpr const char* kDefaultPath = "/xml/allLoopMixers.php";
  // The server base URL + kDefaultPath.
  static std::string defaultURL();
  // The stored "loopMixerXMLURL", or defaultURL() while that is "".
  static std::string current();
};

}  // namespace loopMixer
