// The decoder fed any bytes as a download delivers them, in pieces of any size. The first
// bytes choose the pieces; the rest is the file.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FuzzRuntime.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/SoundDecoder.h"

namespace {

struct Outcome {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runtime();
  if (size < 2) return 0;
  const std::uint8_t sizes = data[0], mode = data[1];
  data += 2;
  size -= 2;
  auto outcome = std::make_shared<Outcome>();
  platform::SoundDecoder::Sink sink;
  sink.frames = [outcome](std::shared_ptr<const platform::SoundDecoder::Block> block,
                          std::size_t filled, std::int64_t) {
    if (filled > block->capacity()) fuzz::fail("a block filled past its room");
  };
  sink.total = [](std::int64_t) {};
  sink.done = [outcome](platform::SoundDecoder::End, const std::string&, std::int64_t) {
    std::lock_guard<std::mutex> lock(outcome->mutex);
    outcome->done = true;
    outcome->cv.notify_all();
  };
  // A limit of ten minutes keeps a tiny file that claims hours from taking the memory.
  const std::int64_t limit = 600 * static_cast<std::int64_t>(platform::AudioFormat::kSampleRate);
  std::shared_ptr<platform::SoundDecoder> decoder;
  if (mode % 4 == 0) {
    decoder = platform::SoundDecoder::fromBytes(std::vector<std::uint8_t>(data, data + size),
                                                std::move(sink), limit);
  } else {
    decoder = platform::SoundDecoder::fromStream(std::move(sink), limit);
    std::size_t at = 0, step = 1 + sizes % 64;
    while (at < size) {
      std::size_t n = std::min(step, size - at);
      decoder->append(data + at, n);
      at += n;
      step = 1 + (step * 7 + sizes) % 1024;
    }
    if (mode % 4 == 3)
      decoder->failInput("cut off");
    else
      decoder->endInput();
  }
  std::unique_lock<std::mutex> lock(outcome->mutex);
  outcome->cv.wait(lock, [&] { return outcome->done; });
  return 0;
}
