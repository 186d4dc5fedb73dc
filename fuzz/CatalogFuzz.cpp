// The loop mixer's catalog read from any answer, the way the mixer reads it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRuntime.h"
#include "Utils.h"
#include "applications/loopMixer/Catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runtime();
  auto doc = Utils::xmlResult(std::string(reinterpret_cast<const char*>(data), size));
  loopMixer::Catalog catalog = loopMixer::Catalog::parse(*doc);
  for (const auto& song : catalog.songs)
    for (const auto& track : song.tracks) {
      (void)catalog.trackAddress(track);
      if (!(track.volume >= 0 && track.volume <= 1) || !(track.pan >= -1 && track.pan <= 1))
        fuzz::fail("a strip setting outside its range");
    }
  return 0;
}
