#pragma once
// Looks for the takes an earlier run left of a song's tracks (the files its recorders
// stream to, see TakeFile) and reads them on a worker, so a long take never holds up a
// frame. Raises FOUND on the app thread once it has looked, with whatever it found
// (possibly nothing); destroy() before that calls it off.

#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace loopMixer {

class TakeRecovery : public platform::EventDispatcher {
 public:
  static constexpr const char* FOUND = "takesFound";

  struct Take {
    int track = 0;
    std::string path;
    std::vector<float> frames;  // interleaved stereo at 44 100 Hz
  };

  // trackNames in track order; the song and track names pick the files as recorders do.
  TakeRecovery(const std::string& songName, const std::vector<std::string>& trackNames);
  ~TakeRecovery() override;

  bool done() const { return done_; }
  const std::vector<Take>& takes() const { return takes_; }
  // Removes the files of what was found (the person let the takes go).
  void discard();
  void destroy();

  // A take file's frames as stereo floats; empty when it holds none or is no take.
  static std::vector<float> read(const std::string& path);

 private:
  bool done_ = false;
  std::vector<Take> takes_;
};

}  // namespace loopMixer
