#pragma once
// Plays a decoded song at a variable rate, block by block, through a generated sound, so
// that a passage can be slowed down (or sped up) to be transcribed. Two generators:
//
// - Resampling: `rate` source frames per output frame, by linear interpolation between
//   neighbouring frames. Nothing corrects the pitch: 0.5 plays an octave lower. A block
//   that runs past the end of the song carries on with its beginning, but the position is
//   left beyond the end; bringing it back into the song is the owner's business.
// - Octave modes (the stored switch disablePitchShift is "1"): the rate is ignored and
//   each frame is played twice (halfSpeed), every second frame is dropped (doubleSpeed),
//   or the song is copied as it is. With loopEnd the song wraps to its start; without it
//   the output ends with the song.
//
// The switch is read at every block, so the mode may change while a song plays; rate,
// position and flags also take effect at the next block. Every block is BLOCK_SIZE frames
// except the octave modes' last (shorter than 2048 frames, which ends the stream).
//
// App thread only, like every sample request.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"

namespace assets {

class MP3Pitch : public platform::EventDispatcher {
 public:
  static constexpr int BLOCK_SIZE = 3072;
  // Raised after every block written, once the position has moved on.
  static constexpr const char* BLOCK = "block";
  // Far beyond any use (a block then skims over 3 × 10⁹ source frames), but it keeps every
  // frame index a whole number that the arithmetic holds exactly.
  static constexpr double MAX_RATE = 1e6;

  // The source is the decoded song; a null one plays as an empty song. The output stream
  // is made here and starts with play().
  explicit MP3Pitch(platform::Ref<platform::Sound> source);
  ~MP3Pitch() override;
  MP3Pitch(const MP3Pitch&) = delete;
  MP3Pitch& operator=(const MP3Pitch&) = delete;

  // The frame at which the most recently generated block began; right after a seek, the
  // position before the seek. Not-a-number until the position first changes.
  double position() const { return previous_; }
  // Seek: the next block starts at this source frame (fractions interpolate).
  void setPosition(double frame);
  // Where the next block starts.
  double mPosition() const { return mPosition_; }

  // Source frames per output frame. Negative (and not-a-number) is stored as 0, a rate
  // above MAX_RATE as MAX_RATE.
  double rate() const { return rate_; }
  void setRate(double rate);

  bool halfSpeed() const { return halfSpeed_; }
  void setHalfSpeed(bool on) { halfSpeed_ = on; }
  // Ignored while halfSpeed is on.
  bool doubleSpeed() const { return doubleSpeed_; }
  void setDoubleSpeed(bool on) { doubleSpeed_ = on; }
  bool loopEnd() const { return loopEnd_; }
  void setLoopEnd(bool on) { loopEnd_ = on; }

  // Starts the stream (a new channel). Called while playing, it starts over on a new
  // channel rather than feeding two.
  void play();
  // No more samples; the stream ends at once. Position, rate and flags stay.
  void stop();
  void destroy() { stop(); }

  // The channel of the latest play(), null before the first.
  platform::SoundChannel* channel() const { return channel_.get(); }
  // The stream is running (it ends by itself in the octave modes without loopEnd).
  bool isPlaying() const { return channel_ && channel_->isPlaying(); }
  platform::Sound* source() const { return source_.get(); }
  platform::Sound* output() const { return output_.get(); }

  // Calls fn after every block, when the position has moved on (the owner's chance to
  // bring it back into the song).
  [[nodiscard]] platform::Subscription onBlock(std::function<void()> fn);

  // Answers one sample request with the next block, in the mode the stored switch names.
  void sampleData(platform::SampleDataEvent& e);
  // The two generators: write the next block into out (room for BLOCK_SIZE stereo frames),
  // move the position on and return the block's length in frames.
  int variableRateBlock(float* out);
  int octaveBlock(float* out);

  // A flag for the transcribing unit, set at the Transcriber's start (program-wide, kept in
  // the runtime). The player itself does not read it.
  static bool simple();
  static void setSimple(bool on);

 private:
  // Copies count frames of the block's run of gathered frames, beginning with the index
  // from, into the work buffer: the song from startFrame to its end, then from its start
  // as often as needed. Returns how many (fewer only for an empty song).
  std::int64_t gather(std::int64_t startFrame, std::int64_t from, std::int64_t count);
  // Appends up to count frames from frame `at` to the work buffer at frame index `to`.
  int copyFrames(std::int64_t at, int count, int to);
  void moveTo(double frame);

  platform::Ref<platform::Sound> source_;
  platform::Ref<platform::Sound> output_;
  platform::Ref<platform::SoundChannel> channel_;
  platform::Subscription generatorSub_;

  double mPosition_ = 0;
  double previous_;
  double rate_ = 1;
  bool halfSpeed_ = false;
  bool doubleSpeed_ = false;
  bool loopEnd_ = true;

  // Frames extracted for one block (left, right), kept across blocks so that no block
  // allocates; the resampler refills it in windows when a block needs more.
  std::vector<float> work_;
  std::vector<float> out_;
};

}  // namespace assets
