#pragma once
// A sound: either decoded from MP3 data (bytes, a file or an address) or generated, when
// it was never loaded, by the app's handler of its sample requests (SampleDataEvent).
//
// Decoding runs on a worker thread and the frames arrive on the app thread piece by
// piece, so a sound can be played and extracted while it is still loading; length() and
// the frame count grow until "complete". Events, all on the app thread:
//   ProgressEvent "progress"   bytes arrived (or taken in by the decoder) so far, of the
//                              total
//   Event "complete"           everything decoded; the length is final
//   ErrorEvent "error"         the data could not be read or held no MP3 audio, or the
//                              song is longer than AudioSettings allow (nothing is kept)
// A damaged or truncated file gives what could be decoded of it, then "complete".

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundDecoder.h"
#include "platform/audio/SoundFeed.h"
#include "platform/audio/SoundTransform.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"

namespace platform {

class SoundChannel;

class Sound : public EventDispatcher {
 public:
  enum class LoadState { None, Loading, Complete, Failed, Closed };

  // Starts loading an address (not file://): returns a token that keeps the transfer
  // going while it lives (dropping it cancels) and fills the feed on the app thread.
  using UrlFetcher =
      std::function<std::shared_ptr<void>(const std::string& url, const SoundFeed& feed)>;
  // The network service installs itself here; file:// addresses never need it.
  static void setUrlFetcher(UrlFetcher fetcher);

  Sound();
  ~Sound() override;

  // Each sound loads once; later calls are ignored with a line in the log.
  void loadBytes(std::vector<std::uint8_t> mp3);
  void loadFile(const std::string& path);
  void load(const std::string& url);
  // Stops a load under way; what was decoded stays, no event follows.
  void close();

  LoadState loadState() const { return state_; }
  bool isLoading() const { return state_ == LoadState::Loading; }
  bool isComplete() const { return state_ == LoadState::Complete; }
  bool isGenerated() const { return state_ == LoadState::None; }

  // Decoded so far: frames at 44 100 Hz, and that in milliseconds.
  std::int64_t frames() const { return frames_; }
  double length() const;
  std::int64_t bytesLoaded() const { return bytesLoaded_; }
  std::int64_t bytesTotal() const { return bytesTotal_; }

  // Copies up to frames stereo frames from startFrame into buffer (2 floats per frame);
  // returns how many: fewer at the end, none at or beyond it.
  int extract(float* buffer, int frames, std::int64_t startFrame) const;

  // Starts a channel. startMs is where the first pass begins; the sound is played
  // max(loops, 1) times, every repeat from its beginning. Never null: a sound with
  // nothing to play gives a channel that completes at once.
  Ref<SoundChannel> play(double startMs = 0, int loops = 0, SoundTransform transform = {});

  // Mixer access: up to *count contiguous frames at frame (app thread).
  const float* frameSpan(std::int64_t frame, std::int64_t* count) const;

 private:
  friend class SoundFeed;
  bool beginLoad(const std::string& source);
  SoundDecoder::Sink makeSink();
  void onFrames(std::shared_ptr<const SoundDecoder::Block> block, std::size_t filled,
                std::int64_t bytesIn);
  void onTotal(std::int64_t total);
  void onDone(SoundDecoder::End end, const std::string& error, std::int64_t bytesIn);
  void failLater(const std::string& message);

  LoadState state_ = LoadState::None;
  std::uint64_t loadId_ = 0;
  // The decoder's blocks, in order; each holds frames [start, start + frames).
  struct Piece {
    std::shared_ptr<const SoundDecoder::Block> block;
    std::int64_t start = 0;
    std::int64_t frames = 0;
  };
  std::vector<Piece> pieces_;
  std::int64_t frames_ = 0;
  std::int64_t bytesLoaded_ = 0;
  std::int64_t bytesTotal_ = 0;
  std::shared_ptr<SoundDecoder> decoder_;
  std::shared_ptr<void> fetch_;
  std::string source_;
  double maxSongSeconds_ = 0;
};

}  // namespace platform
