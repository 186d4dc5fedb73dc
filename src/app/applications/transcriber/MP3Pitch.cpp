#include "applications/transcriber/MP3Pitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "StoredKeys.h"
#include "platform/core/Event.h"
#include "platform/core/Runtime.h"
#include "utils/UtilsAir.h"

using platform::Event;
using platform::Ref;
using platform::SampleDataEvent;
using platform::Sound;

namespace assets {

namespace {

// Room for one block at rate 4 in a single copy; the octave modes need at most 6144.
constexpr std::int64_t kWorkFrames = 4 * MP3Pitch::BLOCK_SIZE + 2;
static_assert(kWorkFrames >= 2 * MP3Pitch::BLOCK_SIZE);

// Beyond any song: a start frame this far out copies nothing.
constexpr double kFarOut = 4611686018427387904.0;  // 2^62

// The whole frame a position starts at. A position that is not a number, or too far out to
// be a frame index, counts as lying beyond the song.
std::int64_t wholeFrame(double p) {
  if (std::isnan(p) || p >= kFarOut) return static_cast<std::int64_t>(kFarOut);
  if (p <= -kFarOut) return -1;
  return static_cast<std::int64_t>(std::floor(p));
}

double fractionOf(double p) {
  return std::isfinite(p) ? p - std::floor(p) : 0.0;
}

struct SimpleFlag {
  bool on = false;
};

}  // namespace

MP3Pitch::MP3Pitch(Ref<Sound> source)
    : source_(std::move(source)),
      output_(platform::make<Sound>()),
      previous_(std::numeric_limits<double>::quiet_NaN()),
      work_(static_cast<std::size_t>(kWorkFrames) * 2, 0.0f),
      out_(static_cast<std::size_t>(BLOCK_SIZE) * 2, 0.0f) {}

MP3Pitch::~MP3Pitch() {
  // Left without stop(): the channel must not outlive the one who answers it.
  if (channel_) channel_->stop();
}

void MP3Pitch::setPosition(double frame) {
  moveTo(frame);
}

void MP3Pitch::moveTo(double frame) {
  previous_ = mPosition_;
  mPosition_ = frame;
}

void MP3Pitch::setRate(double rate) {
  if (!(rate > 0))
    rate_ = 0;  // negative, and not-a-number with it
  else
    rate_ = std::min(rate, MAX_RATE);
}

void MP3Pitch::play() {
  Ref<MP3Pitch> keep(this);
  // One stream at a time: a second one would take every other block of the song.
  if (channel_) channel_->stop();
  generatorSub_ = output_->on(SampleDataEvent::SAMPLE_DATA,
                              [this](Event& e) { sampleData(static_cast<SampleDataEvent&>(e)); });
  channel_ = output_->play();
}

void MP3Pitch::stop() {
  Ref<MP3Pitch> keep(this);
  generatorSub_.reset();
  // What the stream still holds is dropped too, so Stop is heard at once.
  if (channel_) channel_->stop();
}

platform::Subscription MP3Pitch::onBlock(std::function<void()> fn) {
  return on(BLOCK, [f = std::move(fn)](Event&) {
    if (f) f();
  });
}

void MP3Pitch::sampleData(SampleDataEvent& e) {
  // A channel that a later play() replaced gets nothing and ends.
  if (e.channel() && e.channel() != channel_.get()) return;
  const bool octave = utils::UtilsAir::getStoredValue(StoredKeys::disablePitchShift) == "1";
  const int frames = octave ? octaveBlock(out_.data()) : variableRateBlock(out_.data());
  e.writeFloats(out_.data(), frames * 2);
  if (hasEventListener(BLOCK)) dispatch(BLOCK);
}

int MP3Pitch::copyFrames(std::int64_t at, int count, int to) {
  if (!source_ || count <= 0) return 0;
  return source_->extract(work_.data() + static_cast<std::size_t>(to) * 2, count, at);
}

std::int64_t MP3Pitch::gather(std::int64_t startFrame, std::int64_t from, std::int64_t count) {
  const std::int64_t n = source_ ? source_->frames() : 0;
  if (n <= 0 || count <= 0) return 0;
  count = std::min(count, kWorkFrames);
  // The run is the song from startFrame to its end (nothing when startFrame lies outside
  // it), then the song from its start, again and again.
  const std::int64_t head = startFrame >= 0 && startFrame < n ? n - startFrame : 0;
  std::int64_t at = from < head ? startFrame + from : (from - head) % n;
  std::int64_t got = 0;
  while (got < count) {
    const int copied = copyFrames(at, static_cast<int>(count - got), static_cast<int>(got));
    if (copied <= 0) break;
    got += copied;
    at += copied;
    if (at >= n) at = 0;
  }
  return got;
}

int MP3Pitch::variableRateBlock(float* out) {
  const double v = rate_;
  const double p = mPosition_;
  const std::int64_t start = wholeFrame(p);
  const double f = fractionOf(p);
  const auto need = static_cast<std::int64_t>(std::ceil(BLOCK_SIZE * v)) + 2;

  std::int64_t winStart = 0;
  std::int64_t winLen = gather(start, 0, need);
  if (winLen == 0) {
    std::fill(out, out + BLOCK_SIZE * 2, 0.0f);
  } else {
    // At high rates the output frames skip over most of the window, so each refill takes
    // just the two frames one output frame reads.
    const bool skimming = v * 2 >= static_cast<double>(kWorkFrames);
    double x = f;
    std::int64_t current = -1;
    float l0 = 0, r0 = 0, l1 = 0, r1 = 0;
    for (int k = 0; k < BLOCK_SIZE; ++k) {
      const auto i = static_cast<std::int64_t>(x);
      if (i != current) {
        if (i < winStart || i + 1 >= winStart + winLen) {
          winStart = i;
          winLen = gather(start, i, skimming ? 2 : std::max<std::int64_t>(2, need - i));
        }
        const float* a = work_.data() + (i - winStart) * 2;
        l0 = a[0];
        r0 = a[1];
        // A song of one frame gathers pairs like any other; this only guards the window.
        const float* b = i + 1 < winStart + winLen ? a + 2 : a;
        l1 = b[0];
        r1 = b[1];
        current = i;
      }
      const double w = x - static_cast<double>(i);
      out[2 * k] = static_cast<float>(l0 + w * (l1 - l0));
      out[2 * k + 1] = static_cast<float>(r0 + w * (r1 - r0));
      x += v;
    }
  }
  moveTo(p + BLOCK_SIZE * v);
  return BLOCK_SIZE;
}

int MP3Pitch::octaveBlock(float* out) {
  const int want = halfSpeed_ ? BLOCK_SIZE / 2 : doubleSpeed_ ? BLOCK_SIZE * 2 : BLOCK_SIZE;
  const double p = mPosition_;
  int got = copyFrames(wholeFrame(p), want, 0);
  double next = p + got;
  if (loopEnd_ && got < want) {
    int last = 0;
    while (got < want) {
      last = copyFrames(0, want - got, got);
      if (last <= 0) break;
      got += last;
    }
    next = last;
  }
  moveTo(next);

  const float* in = work_.data();
  if (halfSpeed_) {
    for (int j = 0; j < got; ++j) {
      out[4 * j] = out[4 * j + 2] = in[2 * j];
      out[4 * j + 1] = out[4 * j + 3] = in[2 * j + 1];
    }
    return got * 2;
  }
  if (doubleSpeed_) {
    int n = 0;
    for (int j = 0; j < got; j += 2, ++n) {
      out[2 * n] = in[2 * j];
      out[2 * n + 1] = in[2 * j + 1];
    }
    return n;
  }
  std::memcpy(out, in, static_cast<std::size_t>(got) * 2 * sizeof(float));
  return got;
}

bool MP3Pitch::simple() {
  return platform::Runtime::current().get<SimpleFlag>().on;
}

void MP3Pitch::setSimple(bool on) {
  platform::Runtime::current().get<SimpleFlag>().on = on;
}

}  // namespace assets
