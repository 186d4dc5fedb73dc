#pragma once
// Writes the Computer Room's loop to a WAV and an MP3 file: the active steps played a
// number of times with the given settings, rendered by the same ToneGenerator as the live
// sound from a fresh start (phases at 0, the fade in of Play), followed by the fade out
// that Stop makes. Rendering, the WAV bytes, the MP3 and the files all happen on a worker;
// the results come back on the app thread as events:
//   ProgressEvent "progress"  bytesLoaded = fraction done (0..1), bytesTotal = 1
//   Event "complete"          wavPath() and mp3Path() name the two files
//   ErrorEvent "error"        nothing was kept; text says why
// cancel() (or freeing the export) stops the work: no event follows, and whatever was
// already written is removed, so no file of a cancelled export remains.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "synth/ToneGenerator.h"

namespace synth {

class LoopExport : public platform::EventDispatcher {
 public:
  static constexpr int kMinTimes = 1, kMaxTimes = 16, kStartTimes = 4;
  static constexpr const char* kPrefix = "computer-room-";

  LoopExport(const ToneGenerator::Settings& settings, int times, std::string folder,
             std::string baseName);
  ~LoopExport() override;

  void start();
  void cancel();
  bool isRunning() const { return running_; }

  const std::string& folder() const { return folder_; }
  std::string wavPath() const { return folder_ + "/" + baseName_ + ".wav"; }
  std::string mp3Path() const { return folder_ + "/" + baseName_ + ".mp3"; }

  // "computer-room-YYYY-MM-DD-HHMMSS" for the time, with "-2", "-3", … added while a WAV
  // or an MP3 of that name is already in the folder.
  static std::string freeBaseName(const std::string& folder, const std::tm& localTime);

  // The export as 16-bit stereo WAV bytes (both channels alike): `times` passes of the
  // loop, then the fade out. progress gets the fraction rendered and may stop the work by
  // answering false (the answer is then empty).
  static std::vector<std::uint8_t> renderWav(const ToneGenerator::Settings& settings, int times,
                                             const std::function<bool(double)>& progress = {});

 private:
  struct Job;
  void finish(bool ok, const std::string& error);

  ToneGenerator::Settings settings_;
  int times_;
  std::string folder_, baseName_;
  std::shared_ptr<Job> job_;
  bool running_ = false;
};

}  // namespace synth
