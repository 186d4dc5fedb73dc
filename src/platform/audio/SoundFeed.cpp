/*
 * Forwards a transfer's bytes, progress and outcome to the sound and its decoder. Each call first
 * asks target() for the sound and does nothing when it returns null.
 */
#include "platform/audio/SoundFeed.h"

#include "platform/audio/Sound.h"
#include "platform/core/ProgressEvent.h"
#include "platform/core/Ref.h"

namespace platform {

SoundFeed::SoundFeed(Sound* sound, std::uint64_t loadId) : sound_(sound), loadId_(loadId) {}

Sound* SoundFeed::target() const {
  Sound* s = sound_.get();
  // The id ties the feed to one load, so a feed left from an earlier load cannot touch a later
  // one.
  if (!s || s->loadId_ != loadId_ || s->state_ != Sound::LoadState::Loading || !s->decoder_)
    return nullptr;
  return s;
}

bool SoundFeed::wanted() const {
  return target() != nullptr;
}

void SoundFeed::setBytesTotal(std::int64_t total) const {
  if (Sound* s = target()) s->bytesTotal_ = total > 0 ? total : 0;
}

void SoundFeed::append(const void* data, std::size_t n) const {
  if (Sound* s = target()) s->decoder_->append(static_cast<const std::uint8_t*>(data), n);
}

void SoundFeed::setBytesArrived(std::int64_t bytes) const {
  Sound* s = target();
  // Only a larger count raises progress; repeats are ignored.
  if (!s || bytes <= s->bytesLoaded_) return;
  s->bytesLoaded_ = bytes;
  // A handler may drop the last reference to the sound during dispatch.
  Ref<Sound> keep(s);
  s->dispatchEvent(ProgressEvent(ProgressEvent::PROGRESS, static_cast<double>(s->bytesLoaded_),
                                 static_cast<double>(s->bytesTotal_)));
}

void SoundFeed::end() const {
  if (Sound* s = target()) s->decoder_->endInput();
}

void SoundFeed::fail(const std::string& message) const {
  // The decoder ignores a failure that comes after end().
  if (Sound* s = target()) s->decoder_->failInput(message.empty() ? "transfer failed" : message);
}

}  // namespace platform
