/*
 * Writes one take at a time through writer_ and juggles two file names built from the same base
 * name. begin() moves the current file to the previous name before opening a new one, append()
 * adds frames, and restorePrevious() moves the file back. Each of those two closes the writer
 * before it touches the files. Their file system calls report into an error code instead of
 * throwing.
 */
#include "applications/loopMixer/TakeFile.h"

#include <filesystem>
#include <system_error>

#include "assets/Downloader.h"
#include "platform/core/Log.h"
#include "platform/system/Files.h"

namespace fs = std::filesystem;

namespace loopMixer {

namespace {
constexpr std::size_t kMaxNameChars = 40;

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
}  // namespace

TakeFile::TakeFile(const std::string& songName, int trackIndex, const std::string& trackName) {
  baseName_ = "take-" + safeName(songName) + "-";
  // The number in the name counts from 1: song "My Song!", index 2 and track "Bass" give
  // "take-My_Song-3-Bass". A negative index leaves the number out.
  if (trackIndex >= 0) baseName_ += std::to_string(trackIndex + 1) + "-";
  baseName_ += safeName(trackName);
}

TakeFile::~TakeFile() {
  close();
}

std::string TakeFile::safeName(const std::string& text) {
  std::string out;
  // Separators at the start are dropped and runs collapse, so "../Bass #2" becomes "Bass_2". No
  // dot or slash survives to alter the folder.
  for (char c : text) {
    if (out.size() >= kMaxNameChars) break;
    if (isAsciiAlnum(c))
      out += c;
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "untitled" : out;
}

std::string TakeFile::path() const {
  return platform::Files::childPath(assets::Downloader::SAVE_FOLDER(), baseName_ + ".wav")
      .value_or("");
}

std::string TakeFile::previousPath() const {
  return platform::Files::childPath(assets::Downloader::SAVE_FOLDER(), baseName_ + "-previous.wav")
      .value_or("");
}

bool TakeFile::begin(bool keepPrevious) {
  close();
  const std::string current = path(), previous = previousPath();
  if (current.empty() || previous.empty()) return false;
  std::error_code ec;
  // When there is no current file to keep, the else branch still clears an older previous one, so
  // a later undo cannot bring back an unrelated take.
  if (keepPrevious && fs::exists(current, ec))
    fs::rename(current, previous, ec);
  else
    fs::remove(previous, ec);
  unflushed_ = 0;
  if (!writer_.open(current)) {
    platform::Log::warn("Recorder: cannot write the take to " + current);
    return false;
  }
  // A recording is the user's own: only they may read it.
  fs::permissions(current, fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace, ec);
  platform::Files::syncFolder(assets::Downloader::SAVE_FOLDER());
  return true;
}

void TakeFile::append(const float* interleaved, std::size_t frames) {
  if (!writer_.isOpen()) return;
  writer_.append(interleaved, frames);
  unflushed_ += frames;
  // The count is checked after each block: with blocks of 4096 frames, the sixth reaches 24576 and
  // triggers the flush.
  if (unflushed_ >= kFlushFrames) {
    writer_.flush();
    unflushed_ = 0;
  }
}

void TakeFile::close() {
  writer_.close();
  unflushed_ = 0;
}

void TakeFile::restorePrevious(bool hadPrevious) {
  close();
  const std::string current = path(), previous = previousPath();
  if (current.empty() || previous.empty()) return;
  std::error_code ec;
  // If a previous take is expected but its file is gone, the current file is removed instead,
  // since it holds the undone take.
  if (hadPrevious && fs::exists(previous, ec))
    fs::rename(previous, current, ec);
  else
    fs::remove(current, ec);
  fs::remove(previous, ec);
}

}  // namespace loopMixer
