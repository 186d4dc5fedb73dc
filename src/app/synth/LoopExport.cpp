/*
 * Renders a loop to WAV bytes, encodes them as MP3 and writes both files on a worker, while events
 * are raised on the app loop. start() copies what the worker needs into a shared job, so the
 * worker never touches the export itself. Its reports are posted to the loop, where they are
 * dropped if the export is gone or cancelled. Cancelling only sets a flag in the job, which the
 * worker looks at between steps and through the progress answers.
 */
#include "synth/LoopExport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/audio/Mp3Encoder.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/AppLoop.h"
#include "platform/core/ErrorEvent.h"
#include "platform/core/ProgressEvent.h"
#include "platform/core/Ref.h"
#include "platform/core/WeakRef.h"
#include "platform/core/Workers.h"
#include "platform/system/Files.h"

using namespace platform;

namespace synth {

namespace {
// Shares of the bar: rendering (with the WAV bytes), then the MP3; writing the files is
// the rest.
constexpr double kRenderShare = 0.25, kMp3Share = 0.7;
constexpr int kChunkFrames = 8192;
}  // namespace

// Held by the export, the worker and the posted calls, so it outlives whichever ends first.
// Everything but the flag is set before the worker starts; the flag is written on one thread and
// read on another, hence atomic.
struct LoopExport::Job {
  ToneGenerator::Settings settings;
  int times = 1;
  std::string wavPath, mp3Path;
  std::atomic<bool> cancelled{false};
};

LoopExport::LoopExport(const ToneGenerator::Settings& settings, int times, std::string folder,
                       std::string baseName)
    : settings_(settings),
      times_(std::clamp(times, kMinTimes, kMaxTimes)),
      folder_(std::move(folder)),
      baseName_(std::move(baseName)) {}

LoopExport::~LoopExport() {
  // The worker is told to stop but not waited for; its own share of the job keeps the flag valid.
  if (job_) job_->cancelled = true;
}

std::vector<std::uint8_t> LoopExport::renderWav(const ToneGenerator::Settings& settings, int times,
                                                const std::function<bool(double)>& progress) {
  // As Play starts a new room's sound: everything from zero, fading in.
  ToneGenerator g;
  g.play(settings);
  const long long loops = g.loopFrames(settings) * std::clamp(times, kMinTimes, kMaxTimes);
  const long long total = loops + ToneGenerator::kFadeFrames;
  // Sized for the longest possible result, at 4 bytes per frame: two channels of 16 bits.
  std::vector<std::uint8_t> wav(WavWriter::kHeaderBytes + static_cast<std::size_t>(total) * 4);
  std::uint8_t* out = wav.data() + WavWriter::kHeaderBytes;
  std::vector<float> buf(kChunkFrames);
  long long done = 0;
  auto put = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const auto v = static_cast<std::uint16_t>(WavWriter::toPcm16(buf[i]));
      const std::uint8_t lo = v & 0xff, hi = v >> 8;
      // The one rendered sample goes to left and right, low byte first as WAV requires.
      out[0] = lo, out[1] = hi, out[2] = lo, out[3] = hi;
      out += 4;
    }
    done += n;
  };
  int lastPermille = -1;
  while (done < loops) {
    const int n = static_cast<int>(std::min<long long>(kChunkFrames, loops - done));
    put(g.render(settings, buf.data(), n));
    const int permille = static_cast<int>(done * 1000 / total);
    // Progress is called only when the thousandth changes, not for every chunk. The total includes
    // the fade, so 1 is reported only at the very end.
    if (permille != lastPermille) {
      lastPermille = permille;
      if (progress && !progress(permille / 1000.0)) return {};
    }
  }
  // The fade out that Stop makes, after the last pass.
  g.stop();
  // The fade may end before its full length, so the buffer is cut to the frames really made. The
  // bound on total keeps put() inside the buffer.
  while (!g.ended() && done < total)
    put(g.render(settings, buf.data(),
                 static_cast<int>(std::min<long long>(kChunkFrames, total - done))));
  wav.resize(WavWriter::kHeaderBytes + static_cast<std::size_t>(done) * 4);
  WavWriter::writeHeader(wav.data(), static_cast<std::uint32_t>(done * 4), 2,
                         ToneGenerator::kSampleRate);
  if (progress) progress(1);
  return wav;
}

std::string LoopExport::freeBaseName(const std::string& folder, const std::tm& t) {
  char stamp[40];
  // std::tm counts years from 1900 and months from 0: 124 and 2 give 2024-03.
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  const std::string base = kPrefix + std::string(stamp);
  auto taken = [&](const std::string& name) {
    return Files::exists(folder + "/" + name + ".wav") ||
           Files::exists(folder + "/" + name + ".mp3");
  };
  std::string name = base;
  for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
  return name;
}

void LoopExport::start() {
  // The job is never cleared, so an export runs once; a further start() does nothing, even after
  // the end or a cancel.
  if (running_ || job_) return;
  running_ = true;
  auto job = std::make_shared<Job>();
  job->settings = settings_;
  job->times = times_;
  job->wavPath = wavPath();
  job->mp3Path = mp3Path();
  job_ = job;
  // The worker must not keep the export alive, or freeing it could not stop the work.
  WeakRef<LoopExport> weak(this);
  AppLoop& loop = AppLoop::instance();
  Workers::run([job, weak, &loop] {
    // Posts a fraction of the whole; the app side drops it once the export is cancelled.
    auto report = [&](double fraction) {
      if (job->cancelled) return false;
      loop.post([weak, job, fraction] {
        LoopExport* e = weak.get();
        if (!e || job->cancelled || e->job_ != job) return;
        Ref<LoopExport> keep(e);
        e->dispatchEvent(ProgressEvent(ProgressEvent::PROGRESS, fraction, 1));
      });
      return true;
    };
    auto end = [&](bool ok, const std::string& error) {
      loop.post([weak, job, ok, error] {
        LoopExport* e = weak.get();
        if (!e || job->cancelled || e->job_ != job) {
          // Cancelled after the worker's last look: the files it wrote go as well.
          if (ok) {
            Files::removeFile(job->wavPath);
            Files::removeFile(job->mp3Path);
          }
          return;
        }
        e->finish(ok, error);
      });
    };

    // Half of the rendering reports 0.125 of the whole, and half of the encoding 0.25 + 0.35 =
    // 0.6. Encoding ends at 0.95; finish() sends the final 1.
    std::vector<std::uint8_t> wav =
        renderWav(job->settings, job->times, [&](double f) { return report(f * kRenderShare); });
    if (job->cancelled) return;
    std::vector<std::uint8_t> mp3;
    std::string error;
    int lastPercent = -1;
    const bool encoded = Mp3Encoder::encode(wav, 0, mp3, error, [&](int percent) {
      // A repeated percentage posts nothing but still passes a cancel on to the encoder.
      if (percent == lastPercent) return !job->cancelled;
      lastPercent = percent;
      return report(kRenderShare + kMp3Share * percent / 100.0);
    });
    if (job->cancelled) return;
    if (!encoded) return end(false, error.empty() ? "the MP3 could not be made" : error);

    // Both files or neither: a cancel that came while writing takes them away again.
    bool written = Files::writeFile(job->wavPath, wav);
    wav = {};
    written = written && Files::writeFile(job->mp3Path, mp3);
    // Both paths are removed even when only the second write failed, so no lone WAV stays behind.
    // A cancel ends here silently, a failed write with an error.
    if (!written || job->cancelled) {
      Files::removeFile(job->wavPath);
      Files::removeFile(job->mp3Path);
      if (!written && !job->cancelled) end(false, "cannot write to " + job->wavPath);
      return;
    }
    end(true, "");
  });
}

void LoopExport::finish(bool ok, const std::string& error) {
  // A listener may free the export during the first event, with another still to be sent. The
  // running flag falls first, so listeners already see the export as stopped.
  Ref<LoopExport> keep(this);
  running_ = false;
  if (ok) {
    dispatchEvent(ProgressEvent(ProgressEvent::PROGRESS, 1, 1));
    dispatch(Event::COMPLETE);
  } else {
    dispatchEvent(ErrorEvent(error));
  }
}

void LoopExport::cancel() {
  // Returns at once, while the worker may go on until its next look at the flag. After completion
  // nothing reads the flag any more, so the finished files stay.
  if (job_) job_->cancelled = true;
  running_ = false;
}

}  // namespace synth
