#pragma once
// The handle through which a network transfer fills a sound loaded from an address (see
// Sound::setUrlFetcher). App thread only. It does nothing once the sound is gone or its
// load was closed, so a transfer may outlive the sound safely.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/RefCounted.h"
#include "platform/core/WeakRef.h"

namespace platform {

class Sound;

class SoundFeed {
 public:
  SoundFeed() = default;

  // The transfer's size in bytes, once the transfer knows it.
  void setBytesTotal(std::int64_t total) const;
  // Bytes as they arrive.
  void append(const void* data, std::size_t n) const;
  // How many bytes of the file have arrived, for a transfer that hands them over only at
  // its end: the sound's progress moves while it waits.
  void setBytesArrived(std::int64_t bytes) const;
  // The transfer is complete: what arrived is the whole file.
  void end() const;
  // The transfer failed; the sound raises its error event with this message.
  void fail(const std::string& message) const;
  // False once nobody waits for the bytes any more (the transfer may stop).
  bool wanted() const;

 private:
  friend class Sound;
  SoundFeed(Sound* sound, std::uint64_t loadId);
  Sound* target() const;
  WeakRef<Sound> sound_;
  std::uint64_t loadId_ = 0;
};

}  // namespace platform
