#pragma once
// Limits on what a decoded sound may hold, one set per runtime. Read on the app thread
// when a load starts; a change applies to the loads started after it.

namespace platform {

class Runtime;

class AudioSettings {
 public:
  // About an hour of 44 100 Hz stereo float is 1.3 GB: a longer song is refused before it
  // is decoded whole.
  static constexpr double kDefaultMaxSongSeconds = 3600;

  // The longest song a sound loads, in seconds; 0 or less lifts the limit.
  static double maxSongSeconds();
  static void setMaxSongSeconds(double seconds);

 private:
  friend class Runtime;
  AudioSettings() = default;
  double maxSongSeconds_ = kDefaultMaxSongSeconds;
};

}  // namespace platform
