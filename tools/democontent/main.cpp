// Generates the demo content the companion server ships: loop-mixer songs and Transcriber demo
// songs, all from our own synthesis, encoded with LAME. Usage: kv-make-demo-content OUTPUT_DIR
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "DemoSongs.h"
#include "LoopSongs.h"
#include "Manifest.h"
#include "Mp3Encoder.h"

namespace fs = std::filesystem;
using namespace democontent;

namespace {

constexpr int kLoopKbps = 128;
constexpr int kSongKbps = 112;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const fs::path out = argv[1];
  try {
    // Start from empty folders so that nothing from an older generator lingers.
    fs::create_directories(out);
    // Removing the old manifest first means that a run whose rendering fails leaves none behind.
    // Other files in the output folder are kept, and they count in the size printed at the end.
    fs::remove(out / "manifest.json");
    fs::remove_all(out / "loops");
    fs::remove_all(out / "music");
    fs::create_directories(out / "loops");
    fs::create_directories(out / "music");

    const auto loopRecipes = LoopSongs::recipes();
    const auto demoRecipes = DemoSongs::recipes();
    // One task per song (render, then encode its files); the manifest keeps the recipes' order.
    std::vector<std::function<void()>> tasks;
    // Sized up front so each task fills its own slot whatever order the tasks finish in: loop
    // songs come first, so with 3 of them the first demo song takes slot 3.
    std::vector<std::function<void(Manifest&)>> entries(loopRecipes.size() + demoRecipes.size());
    std::mutex mutex;

    for (size_t i = 0; i < loopRecipes.size(); ++i) {
      // i is copied because the loop variable is gone by the time the task runs; the locals
      // captured by reference outlive the pool, which is joined in this block.
      tasks.push_back([&, i] {
        LoopSong song = loopRecipes[i]();
        fs::create_directories(out / "loops" / song.folder);
        for (LoopTrack& t : song.tracks) {
          Mp3Encoder::write(t.audio, kLoopKbps, out / "loops" / t.file);
          t.audio = AudioBuffer(0, true);  // keep only what the manifest needs
        }
        std::lock_guard lock(mutex);
        entries[i] = [song = std::move(song)](Manifest& m) { m.addLoopSong(song); };
      });
    }
    for (size_t i = 0; i < demoRecipes.size(); ++i) {
      tasks.push_back([&, i] {
        DemoSong song = demoRecipes[i]();
        Mp3Encoder::write(song.audio, kSongKbps, out / "music" / song.file);
        std::lock_guard lock(mutex);
        entries[loopRecipes.size() + i] = [song = std::move(song)](Manifest& m) {
          m.addDemoSong(song);
        };
      });
    }

    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    auto worker = [&] {
      // The atomic increment hands each index to exactly one worker, and a worker stops once the
      // indices run out.
      for (size_t k; (k = next++) < tasks.size();) {
        try {
          tasks[k]();
        } catch (...) {
          // An exception leaving a thread would terminate the program, so the first is kept for
          // the main thread while the remaining tasks still run.
          std::lock_guard lock(mutex);
          if (!failure) failure = std::current_exception();
        }
      }
    };
    // hardware_concurrency() may return 0, hence the lower bound of 1; the upper bound avoids idle
    // threads and needs at least one task.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, tasks.size());
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    // After the joins no worker can touch failure or entries, so both are read without the mutex.
    if (failure) std::rethrow_exception(failure);

    Manifest manifest;
    // The manifest is filled by this thread alone, in slot order.
    for (auto& add : entries) add(manifest);
    manifest.write(out / "manifest.json");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kv-make-demo-content: %s\n", e.what());
    return 1;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::uintmax_t bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (e.is_regular_file()) bytes += e.file_size();
  }
  std::printf("demo content: %ju bytes in %s, generated in %.0f ms\n", bytes, out.c_str(), ms);
  return 0;
}
