/*
 * Looks for take files left on disk for a song's tracks and loads them in the background. The
 * constructor checks which files exist, a worker reads and decodes them, and a task posted to the
 * app loop stores the results and dispatches FOUND. The worker and the posted task hold just a
 * weak reference, so neither keeps this object alive.
 */
#include "applications/loopMixer/TakeRecovery.h"

#include <memory>
#include <utility>

#include "applications/loopMixer/TakeFile.h"
#include "platform/audio/WavReader.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Workers.h"
#include "platform/system/Files.h"

namespace loopMixer {

TakeRecovery::TakeRecovery(const std::string& songName,
                           const std::vector<std::string>& trackNames) {
  std::vector<std::pair<int, std::string>> paths;
  for (std::size_t i = 0; i < trackNames.size(); ++i) {
    // Made solely to work out the file name the recorder would use; without begin() it opens
    // nothing.
    TakeFile file(songName, static_cast<int>(i), trackNames[i]);
    const std::string p = file.path();
    if (!p.empty() && platform::Files::isFile(p)) paths.emplace_back(static_cast<int>(i), p);
  }
  platform::WeakRef<TakeRecovery> weak(this);
  platform::Workers::run([weak, paths = std::move(paths)] {
    auto found = std::make_shared<std::vector<Take>>();
    for (const auto& [track, path] : paths) {
      // Stopping here skips the post as well, so done_ stays unset and FOUND is not sent.
      if (platform::Workers::stopping()) return;
      std::vector<float> frames = read(path);
      if (!frames.empty()) found->push_back(Take{track, path, std::move(frames)});
    }
    platform::AppLoop::instance().post([weak, found] {
      platform::Ref<TakeRecovery> self = weak.lock();
      if (!self || self->disposed()) return;
      // The results and done_ are set before the event so that listeners can read them. FOUND is
      // also sent when no take was found.
      self->takes_ = std::move(*found);
      self->done_ = true;
      self->dispatchEvent(platform::Event(FOUND));
    });
  });
}

TakeRecovery::~TakeRecovery() = default;

std::vector<float> TakeRecovery::read(const std::string& path) {
  auto bytes = platform::Files::readFile(path);
  if (!bytes) return {};
  platform::WavReader::Pcm pcm;
  std::string error;
  if (!platform::WavReader::parse(bytes->data(), bytes->size(), pcm, error)) return {};
  // Other sample rates and channel counts yield an empty result, which the worker skips like an
  // unreadable file.
  if (pcm.sampleRate != 44100 || pcm.channels < 1 || pcm.channels > 2) return {};
  std::vector<float> out(pcm.frames * 2);
  for (std::size_t f = 0; f < pcm.frames; ++f) {
    for (int c = 0; c < 2; ++c) {
      // Byte offset of a 16-bit sample: in stereo, frame 3 right is (3 * 2 + 1) * 2 = 14; in mono
      // both outputs read offset 6.
      const std::size_t at = (f * static_cast<std::size_t>(pcm.channels) +
                              static_cast<std::size_t>(pcm.channels == 2 ? c : 0)) *
                             2;
      // The low byte comes first, and the cast restores the sign: bytes 00 80 give -32768, which
      // scales to -1.0.
      const auto v = static_cast<std::int16_t>(pcm.data[at] | (pcm.data[at + 1] << 8));
      out[f * 2 + static_cast<std::size_t>(c)] = static_cast<float>(v) / 32768.0f;
    }
  }
  return out;
}

void TakeRecovery::discard() {
  // Deletes the files as well as the samples in memory, so these takes cannot be found again.
  for (const Take& t : takes_) platform::Files::removeFile(t.path);
  takes_.clear();
}

void TakeRecovery::destroy() {
  if (disposed()) return;
  // A result still on its way from the worker sees this mark and is dropped.
  markDisposed();
  removeAllListeners();
}

}  // namespace loopMixer
