#pragma once
// Lets sounds load from http and https addresses: installs the network side of
// Sound::load(url). Backends call install() once at start.

namespace platform {

class SoundFetcher {
 public:
  static void install();
};

}  // namespace platform
