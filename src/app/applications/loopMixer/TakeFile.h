#pragma once
// The copy of a recorder's take on disk, written as the take comes in so that a take
// outlives a crash: a WAV (16-bit PCM, stereo, 44 100 Hz) in the app's cache folder
// (Downloader::SAVE_FOLDER),
// named after the song and the track. The sizes in its header are brought up to date at
// least twice a second of audio and on close, so the file opens at any moment.
//
// The take before the current one is kept beside it under a second name until the next
// take begins, so undoing a take can bring its file back too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/WavFileWriter.h"

namespace loopMixer {

class TakeFile {
 public:
  // Frames between two header updates (half a second).
  static constexpr std::uint64_t kFlushFrames = 22050;

  // Names come from the catalog, so they only ever pick a file name (see safeName).
  TakeFile(const std::string& songName, int trackIndex, const std::string& trackName);
  TakeFile(const TakeFile&) = delete;
  TakeFile& operator=(const TakeFile&) = delete;
  ~TakeFile();

  // Starts a new, empty file. The current file becomes the previous take's when
  // keepPrevious is set; otherwise any older file goes. False when the file cannot be
  // written (the take then lives in memory only).
  bool begin(bool keepPrevious);
  // Interleaved stereo frames at the end of the file.
  void append(const float* interleaved, std::size_t frames);
  // Fixes the header up and closes the file.
  void close();
  // After an undo: the previous take's file becomes the current one again, or, when the
  // track had no take before, the current file goes.
  void restorePrevious(bool hadPrevious);

  bool isOpen() const { return writer_.isOpen(); }
  // Where the current and the previous take are kept.
  std::string path() const;
  std::string previousPath() const;

  // Letters and digits as they are, every other run of characters one "_", at most 40
  // characters; "untitled" when nothing is left.
  static std::string safeName(const std::string& text);

 private:
  std::string baseName_;
  platform::WavFileWriter writer_;
  std::uint64_t unflushed_ = 0;
};

}  // namespace loopMixer
