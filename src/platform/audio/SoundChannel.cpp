/*
 * Mixes one sound into interleaved stereo blocks. For a generated sound, prepare() first tops up
 * the pending buffer by dispatching sample requests to the sound; render() then draws from that
 * buffer, or from the decoded sound's own frames. Both paths end in mixSpan(), which adds to the
 * output and applies gain and peak tracking. Running out of frames only sets the state to Ended;
 * no event is raised here.
 */
#include "platform/audio/SoundChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/core/Ref.h"

namespace platform {

SoundChannel::SoundChannel() = default;

// A negative start counts as 0 and fewer than one loop as one pass. The start frame holds for the
// first pass only, as later passes begin at 0.
SoundChannel::SoundChannel(Ref<Sound> sound, bool generated, std::int64_t startFrame, int loops,
                           SoundTransform transform)
    : sound_(std::move(sound)),
      generated_(generated),
      transform_(transform),
      pos_(startFrame > 0 ? startFrame : 0),
      loopsLeft_(loops > 1 ? loops : 1) {
  // Less than one mixer block is left when a request comes, then at most a full block.
  if (generated_)
    pending_ =
        std::make_unique<float[]>((SampleDataEvent::kMaxFrames + AudioEngine::kBlockFrames) * 2);
}

SoundChannel::~SoundChannel() = default;

void SoundChannel::start() {
  state_ = State::Playing;
  AudioEngine::instance().addChannel(Ref<SoundChannel>(this));
}

void SoundChannel::stop() {
  if (state_ != State::Playing) return;
  // The engine may hold the last reference, so this one keeps the object alive until the call
  // returns.
  Ref<SoundChannel> keep(this);
  state_ = State::Stopped;
  pendingBegin_ = pendingEnd_ = 0;
  clearPeaks();
  AudioEngine::instance().removeChannel(this);
}

double SoundChannel::leftPeak() const {
  // The last full window is included so that the level does not drop each time a new window starts
  // from 0.
  return state_ == State::Playing ? std::max(winL_, lastL_) : 0.0;
}
double SoundChannel::rightPeak() const {
  return state_ == State::Playing ? std::max(winR_, lastR_) : 0.0;
}

double SoundChannel::position() const {
  return (generated_ ? played_ : pos_) / AudioFormat::kFramesPerMs;
}

void SoundChannel::clearPeaks() {
  winL_ = winR_ = lastL_ = lastR_ = 0;
  winFrames_ = 0;
}

void SoundChannel::prepare(int n) {
  if (!generated_) return;
  // The cap means a request comes only with less than a block pending, which the buffer's size
  // relies on.
  n = std::min(n, AudioEngine::kBlockFrames);
  while (state_ == State::Playing && !lastBlock_ && pendingFrames() < n) requestBlock();
}

void SoundChannel::requestBlock() {
  // Moves the unmixed rest to the front, making room behind it for a full request. Offsets count
  // floats: begin 600 and end 1000 become 0 and 400, which is 200 frames.
  if (pendingBegin_ > 0) {
    std::memmove(pending_.get(), pending_.get() + pendingBegin_,
                 static_cast<std::size_t>(pendingEnd_ - pendingBegin_) * sizeof(float));
    pendingEnd_ -= pendingBegin_;
    pendingBegin_ = 0;
  }
  Ref<SoundChannel> keep(this);
  Ref<Sound> sound = sound_;
  SampleDataEvent e(pending_.get() + pendingEnd_, requested_, this);
  sound->dispatchEvent(e);
  // stop() has already emptied the buffer; counting the new frames would make them pending again.
  if (state_ != State::Playing) return;  // the handler stopped this channel
  int got = e.frames();
  pendingEnd_ += got * 2;
  requested_ += got;
  // A short block, even an empty one, ends the requests, but what is pending still plays out.
  if (got < SampleDataEvent::kLastBlockFrames) lastBlock_ = true;
}

void SoundChannel::render(float* out, int n) {
  if (state_ != State::Playing) return;
  if (generated_)
    renderGenerated(out, n);
  else
    renderDecoded(out, n);
}

void SoundChannel::renderGenerated(float* out, int n) {
  int k = std::min(n, pendingFrames());
  mixSpan(pending_.get() + pendingBegin_, out, k);
  pendingBegin_ += k * 2;
  played_ += k;
  if (lastBlock_ && pendingBegin_ == pendingEnd_) state_ = State::Ended;
}

void SoundChannel::renderDecoded(float* out, int n) {
  int done = 0;
  while (done < n) {
    std::int64_t total = sound_->frames();
    if (pos_ >= total) {
      if (sound_->isLoading()) break;  // waits, silent, for the decoder to catch up
      // An empty sound ends at once whatever its loop count. With 3 loops, loopsLeft_ goes 3, 2, 1
      // and the third pass is the last.
      if (total == 0 || loopsLeft_ <= 1) {
        state_ = State::Ended;
        break;
      }
      --loopsLeft_;
      pos_ = 0;
      continue;
    }
    std::int64_t span = 0;
    const float* src = sound_->frameSpan(pos_, &span);
    int k = static_cast<int>(std::min<std::int64_t>(span, n - done));
    mixSpan(src, out + static_cast<std::size_t>(done) * 2, k);
    pos_ += k;
    done += k;
  }
  played_ += done;
}

void SoundChannel::mixSpan(const float* src, float* out, int n) {
  float tl = static_cast<float>(transform_.leftGain());
  float tr = static_cast<float>(transform_.rightGain());
  // The first span starts at its target gain, without a fade from 0.
  if (!gainsSet_) {
    gainL_ = tl;
    gainR_ = tr;
    gainsSet_ = true;
  }
  int i = 0;
  // Glide to a new volume or pan.
  if (gainL_ != tl || gainR_ != tr) {
    int ramp = std::min(n, kRampFrames);
    float dl = (tl - gainL_) / kRampFrames, dr = (tr - gainR_) / kRampFrames;
    for (; i < ramp; ++i) {
      // Within one step of the target the gain is set to it exactly, so the ramp can finish. From
      // 0 to 1 the step is 1/64: frame 63 has 63/64 and frame 64 has 1.
      gainL_ = std::abs(tl - gainL_) <= std::abs(dl) ? tl : gainL_ + dl;
      gainR_ = std::abs(tr - gainR_) <= std::abs(dr) ? tr : gainR_ + dr;
      float l = src[2 * i] * gainL_, r = src[2 * i + 1] * gainR_;
      out[2 * i] += l;
      out[2 * i + 1] += r;
      winL_ = std::max(winL_, std::abs(l));
      winR_ = std::max(winR_, std::abs(r));
      if (++winFrames_ >= kPeakWindow) {
        lastL_ = winL_, lastR_ = winR_, winL_ = winR_ = 0, winFrames_ = 0;
      }
    }
  }
  const float gl = gainL_, gr = gainR_;
  while (i < n) {
    // Stops at the window's end, so the inner loop needs no rollover check. With 1000 frames in
    // the window and 512 to mix, it takes 24, then 488.
    int k = std::min(n - i, kPeakWindow - winFrames_);
    float pl = winL_, pr = winR_;
    for (int j = i; j < i + k; ++j) {
      float l = src[2 * j] * gl, r = src[2 * j + 1] * gr;
      out[2 * j] += l;
      out[2 * j + 1] += r;
      pl = std::max(pl, std::abs(l));
      pr = std::max(pr, std::abs(r));
    }
    winL_ = pl;
    winR_ = pr;
    winFrames_ += k;
    i += k;
    if (winFrames_ >= kPeakWindow) {
      lastL_ = winL_, lastR_ = winR_, winL_ = winR_ = 0, winFrames_ = 0;
    }
  }
}

}  // namespace platform
