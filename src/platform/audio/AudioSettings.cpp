/*
 * Reads and writes the current runtime's single limit; the setter stores the value as given,
 * without clamping.
 */
#include "platform/audio/AudioSettings.h"

#include "platform/core/Runtime.h"

namespace platform {

double AudioSettings::maxSongSeconds() {
  return Runtime::current().get<AudioSettings>().maxSongSeconds_;
}

void AudioSettings::setMaxSongSeconds(double seconds) {
  Runtime::current().get<AudioSettings>().maxSongSeconds_ = seconds;
}

}  // namespace platform
