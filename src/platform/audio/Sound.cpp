/*
 * Loads a sound through a decoder and keeps the decoded frames in the decoder's own blocks, for
 * copying out or playing while more arrive. Each load passes beginLoad(), then a decoder gets
 * callbacks from makeSink() that post to the app loop, where onFrames(), onTotal() and onDone()
 * update the sound. The load state drives it all: results count only while it is Loading, and a
 * sound still at None is played as generated. frameSpan() finds the stored frames, and extract()
 * is built on it.
 */
#include "platform/audio/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/AppLoop.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/Log.h"
#include "platform/core/ProgressEvent.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/WeakRef.h"
#include "platform/system/Files.h"

namespace platform {

namespace {

// The network service's fetcher, one per runtime.
struct UrlFetcherSlot {
  Sound::UrlFetcher fetcher;
};

Sound::UrlFetcher& urlFetcher() {
  return Runtime::current().get<UrlFetcherSlot>().fetcher;
}

// The limit in frames; 0 for none.
std::int64_t maxSongFrames(double seconds) {
  // Rounds up, so a limit with a fraction of a frame is never cut short; at 44100 Hz, 0.5 seconds
  // gives 22050 frames.
  return seconds > 0 ? static_cast<std::int64_t>(std::ceil(seconds * AudioFormat::kSampleRate)) : 0;
}

// Whole minutes are named as such: 60 gives "1 minute", 600 "10 minutes", but 90 gives "90
// seconds".
std::string tooLongMessage(double seconds) {
  long whole = std::lround(seconds);
  std::string limit = whole % 60 == 0
                          ? std::to_string(whole / 60) + (whole == 60 ? " minute" : " minutes")
                          : std::to_string(whole) + " seconds";
  return "This song is too long to load: the limit is " + limit + ".";
}

}  // namespace

void Sound::setUrlFetcher(UrlFetcher fetcher) {
  urlFetcher() = std::move(fetcher);
}

Sound::Sound() = default;

// Tells the worker to stop. Callbacks still queued find the weak reference empty and do nothing.
Sound::~Sound() {
  if (decoder_) decoder_->cancel();
}

// Every load goes through here first and must give up on false. Since the state never returns to
// None, a failed or closed sound cannot be loaded again either.
bool Sound::beginLoad(const std::string& source) {
  if (state_ != LoadState::None) {
    Log::warn("Sound: already loaded, ignoring the load of " + source);
    return false;
  }
  state_ = LoadState::Loading;
  source_ = source;
  // The limit in force when the load starts holds for all of it.
  maxSongSeconds_ = AudioSettings::maxSongSeconds();
  ++loadId_;
  // Created here on the app thread; the worker only copies it.
  (void)aliveFlag();
  return true;
}

// Call after beginLoad(), as the callbacks capture the current load id. Each one only posts a
// task, and the sound is looked at when that task runs on the app thread. The task is dropped if
// the sound is gone, the id differs or the load has ended, which is how close() silences results
// already queued.
SoundDecoder::Sink Sound::makeSink() {
  WeakRef<Sound> weak(this);
  std::uint64_t id = loadId_;
  SoundDecoder::Sink sink;
  sink.frames = [weak, id](std::shared_ptr<const SoundDecoder::Block> block, std::size_t filled,
                           std::int64_t bytesIn) {
    AppLoop::instance().post([weak, id, b = std::move(block), filled, bytesIn]() mutable {
      Sound* s = weak.get();
      if (s && s->loadId_ == id && s->state_ == LoadState::Loading)
        s->onFrames(std::move(b), filled, bytesIn);
    });
  };
  sink.total = [weak, id](std::int64_t total) {
    AppLoop::instance().post([weak, id, total] {
      Sound* s = weak.get();
      if (s && s->loadId_ == id && s->state_ == LoadState::Loading) s->onTotal(total);
    });
  };
  sink.done = [weak, id](SoundDecoder::End end, const std::string& error, std::int64_t bytesIn) {
    AppLoop::instance().post([weak, id, end, error, bytesIn] {
      Sound* s = weak.get();
      if (s && s->loadId_ == id && s->state_ == LoadState::Loading) s->onDone(end, error, bytesIn);
    });
  };
  return sink;
}

void Sound::loadBytes(std::vector<std::uint8_t> mp3) {
  if (!beginLoad("bytes")) return;
  // The size has to be read before the next line moves the bytes away.
  bytesTotal_ = static_cast<std::int64_t>(mp3.size());
  decoder_ = SoundDecoder::fromBytes(std::move(mp3), makeSink(), maxSongFrames(maxSongSeconds_));
}

void Sound::loadFile(const std::string& path) {
  if (!beginLoad(path)) return;
  decoder_ = SoundDecoder::fromFile(path, makeSink(), maxSongFrames(maxSongSeconds_));
}

void Sound::load(const std::string& url) {
  if (Files::isFileUrl(url)) {
    auto path = Files::pathFromUrl(url);
    if (!path) {
      // Even a bad address uses up the sound's one load, so the error arrives as an event like
      // other failures.
      if (beginLoad(url)) failLater("not a local file address: " + url);
      return;
    }
    loadFile(*path);
    return;
  }
  if (!beginLoad(url)) return;
  if (!urlFetcher()) {
    failLater("no network service to load " + url);
    return;
  }
  decoder_ = SoundDecoder::fromStream(makeSink(), maxSongFrames(maxSongSeconds_));
  // The fetcher may fail at once through the feed; keep what it returns either way.
  auto token = urlFetcher()(url, SoundFeed(this, loadId_));
  // If the load ended during the call, the token is not stored and dies with this scope, which
  // cancels the transfer.
  if (state_ == LoadState::Loading) fetch_ = std::move(token);
}

// The state changes first, so queued callbacks are ignored from here on. pieces_ and frames_ are
// left alone, so what arrived can still be played or extracted.
void Sound::close() {
  if (state_ != LoadState::Loading) return;
  state_ = LoadState::Closed;
  if (decoder_) decoder_->cancel();
  decoder_.reset();
  fetch_.reset();
}

// Posting the failure lets a listener added right after load() still hear it, and a close() in
// between suppresses it.
void Sound::failLater(const std::string& message) {
  WeakRef<Sound> weak(this);
  std::uint64_t id = loadId_;
  AppLoop::instance().post([weak, id, message] {
    Sound* s = weak.get();
    if (s && s->loadId_ == id && s->state_ == LoadState::Loading)
      s->onDone(SoundDecoder::End::Failed, message, 0);
  });
}

double Sound::length() const {
  return frames_ / AudioFormat::kFramesPerMs;
}

// filled is the block's total so far, not an increase. Block A reported with 1000 and then 3000
// frames stays one piece and makes frames_ 3000; block B with 500 then starts at 3000 and makes it
// 3500. Only the last piece is compared, so blocks must arrive in order.
void Sound::onFrames(std::shared_ptr<const SoundDecoder::Block> block, std::size_t filled,
                     std::int64_t bytesIn) {
  // The decoder's block itself becomes the store: a block seen before has grown.
  if (pieces_.empty() || pieces_.back().block != block)
    pieces_.push_back({std::move(block), frames_, 0});
  Piece& last = pieces_.back();
  last.frames = static_cast<std::int64_t>(filled);
  frames_ = last.start + last.frames;
  // Keeps the progress from going backwards if a smaller count comes in.
  bytesLoaded_ = std::max(bytesLoaded_, bytesIn);
  Ref<Sound> keep(this);
  dispatchEvent(ProgressEvent(ProgressEvent::PROGRESS, static_cast<double>(bytesLoaded_),
                              static_cast<double>(bytesTotal_)));
}

void Sound::onTotal(std::int64_t total) {
  bytesTotal_ = total;
}

// Ends the load, whether the decoder or failLater() reports it. The state is set before each event
// so that listeners see the final one, and the extra reference keeps the sound alive should a
// listener release it.
void Sound::onDone(SoundDecoder::End end, const std::string& error, std::int64_t bytesIn) {
  decoder_.reset();
  fetch_.reset();
  bytesLoaded_ = std::max(bytesLoaded_, bytesIn);
  Ref<Sound> keep(this);
  if (end == SoundDecoder::End::TooLong) {
    // A refused song keeps nothing of itself.
    pieces_.clear();
    // Must go to 0 along with the pieces, because frameSpan() relies on frames_ to know that a
    // piece exists.
    frames_ = 0;
    std::string message = tooLongMessage(maxSongSeconds_);
    Log::warn("Sound: refused " + source_ + ": " + message);
    state_ = LoadState::Failed;
    dispatchEvent(ErrorEvent(message));
  } else if (end == SoundDecoder::End::Complete) {
    if (!error.empty()) Log::warn("Sound: " + source_ + " is damaged, kept what decoded: " + error);
    state_ = LoadState::Complete;
    // Makes both counts equal at the end: 5000 loaded of an unknown total of 0 becomes 5000 of
    // 5000, and 5000 of 6000 becomes 6000 of 6000.
    if (bytesTotal_ < bytesLoaded_) bytesTotal_ = bytesLoaded_;
    bytesLoaded_ = bytesTotal_;
    dispatch(Event::COMPLETE);
  } else {
    Log::warn("Sound: cannot load " + source_ + ": " + error);
    state_ = LoadState::Failed;
    dispatchEvent(ErrorEvent(error));
  }
}

// Copies span by span across pieces. With pieces of 3000 and 500 frames, asking for 1000 from
// frame 2800 copies 200, then 500, and returns 700.
int Sound::extract(float* buffer, int frames, std::int64_t startFrame) const {
  if (!buffer || frames <= 0 || startFrame < 0 || startFrame >= frames_) return 0;
  int copied = 0;
  while (copied < frames) {
    std::int64_t n = 0;
    const float* src = frameSpan(startFrame + copied, &n);
    if (!src || n <= 0) break;
    n = std::min<std::int64_t>(n, frames - copied);
    std::memcpy(buffer + static_cast<std::size_t>(copied) * 2, src,
                static_cast<std::size_t>(n) * 2 * sizeof(float));
    copied += static_cast<int>(n);
  }
  return copied;
}

// The count runs only to the end of the piece found, so callers loop for more. The pointer leads
// into the stored block, not a copy, and a song refused as too long drops its blocks.
const float* Sound::frameSpan(std::int64_t frame, std::int64_t* count) const {
  if (frame < 0 || frame >= frames_) {
    *count = 0;
    return nullptr;
  }
  // The last piece whose start is at or before frame.
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), frame,
                             [](std::int64_t f, const Piece& p) { return f < p.start; });
  // upper_bound gives the first piece that starts after frame, so the wanted one is just before
  // it. It exists because the first piece starts at 0 and frame lies below frames_.
  const Piece& p = *(it - 1);
  *count = p.start + p.frames - frame;
  return p.block->data() + (frame - p.start) * 2;
}

// Whether the channel is fed by sample requests or by decoded frames is settled here, from the
// load state at this moment. A negative start counts as 0 and a fraction of a frame is dropped; a
// start beyond the end is passed on as it is.
Ref<SoundChannel> Sound::play(double startMs, int loops, SoundTransform transform) {
  std::int64_t start = 0;
  if (startMs > 0) start = static_cast<std::int64_t>(startMs * AudioFormat::kFramesPerMs);
  Ref<SoundChannel> ch = Ref<SoundChannel>::adopt(
      new SoundChannel(Ref<Sound>(this), isGenerated(), start, loops, transform));
  ch->start();
  return ch;
}

}  // namespace platform
