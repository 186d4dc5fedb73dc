/*
 * Supplies what the mixer tests need around the app: synthetic MP3 loops, a local HTTP server that
 * can delay or drip its answers, and a fixture that drives the app. A test puts its catalog and
 * loops on the server first, then open() builds the app and waitLoaded() runs it until the song is
 * in. play() pulls output, which left() and bestLag() make comparable with known samples. Request
 * handlers run on other threads than the test, so the server's maps and stop flag share one mutex.
 */
#include "LoopMixerRig.h"

#include <lame/lame.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "StoredKeys.h"
#include "Utils.h"
#include "assets/Permissions.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/net/HttpSettings.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/Files.h"

namespace loopmixer_test {

// The same seed gives the same samples, and different seeds give loops that correlation can tell
// apart.
std::vector<float> noiseLoop(std::size_t frames, unsigned seed, float amplitude) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> out(frames);
  float lp = 0;
  for (auto& v : out) {
    // The weights add up to 1, so lp stays within ±1 and a sample within twice the amplitude: 0.05
    // peaks below 0.1.
    lp = 0.6f * lp + 0.4f * u(rng);
    v = amplitude * lp * 2.0f;
  }
  return out;
}

std::string encodeMp3(const std::vector<float>& mono, int rate, int channels, bool vbr) {
  lame_global_flags* gf = lame_init();
  lame_set_num_channels(gf, channels);
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  if (channels == 1) lame_set_mode(gf, MONO);
  if (vbr) {
    lame_set_VBR(gf, vbr_default);
    lame_set_VBR_quality(gf, 2);
  } else {
    lame_set_brate(gf, 192);
  }
  // Reserves a first frame for the info tag, which is filled in at the end because its totals are
  // known only then.
  lame_set_bWriteVbrTag(gf, 1);
  EXPECT_GE(lame_init_params(gf), 0);
  std::vector<short> pcm(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i)
    pcm[i] = static_cast<short>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767));
  // Room for the worst case, 1.25 bytes a sample plus 7200: 22050 samples get 34762 bytes.
  std::vector<unsigned char> buf(mono.size() * 5 / 4 + 7200);
  std::string out;
  int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), buf.data(),
                             static_cast<int>(buf.size()));
  // A negative n is an error code and appends nothing.
  out.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(std::max(n, 0)));
  n = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
  out.append(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(std::max(n, 0)));
  unsigned char tag[2880];
  const std::size_t t = lame_get_lametag_frame(gf, tag, sizeof tag);
  // Overwrites the reserved frame in place, so the length of the MP3 does not change. This has to
  // come after the flush and before lame_close.
  if (t > 0 && t <= out.size()) std::memcpy(out.data(), tag, t);
  lame_close(gf);
  return out;
}

LoopServer::LoopServer() {
  // One request per connection: stopping the server never waits out an idle client.
  server_.set_keep_alive_max_count(1);
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A held request keeps its server thread here until release(), shutdown or 30 seconds,
    // whichever comes first; after that it is answered as usual.
    cv_.wait_for(lock, std::chrono::seconds(30), [&] { return stopping_ || !held_[req.path]; });
    // Looked up before files_, so a trickle wins over a body put at the same path.
    if (auto t = trickles_.find(req.path); t != trickles_.end()) {
      // Copied because the provider below runs after this handler has returned and given up the
      // lock.
      const Trickle tr = t->second;
      res.set_content_provider(
          tr.total, "audio/mpeg",
          [this, tr](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            {
              std::unique_lock<std::mutex> wait(mutex_);
              // Waiting on the condition instead of sleeping lets shutdown cut the pause short;
              // returning false then ends the transfer.
              if (cv_.wait_for(wait, std::chrono::milliseconds(tr.everyMs),
                               [this] { return stopping_; }))
                return false;
            }
            const std::string bytes(std::min(tr.chunk, tr.total - offset), 'x');
            return sink.write(bytes.data(), bytes.size());
          });
      return;
    }
    auto it = files_.find(req.path);
    if (it == files_.end()) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
      return;
    }
    res.set_content(it->second.first, it->second.second);
  });
  // Binding before the thread starts means port_ is known by the time url() is used.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopServer::~LoopServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set and announced before stop(), so that held and trickling requests let go; otherwise the
    // join could wait for them.
    stopping_ = true;
  }
  cv_.notify_all();
  server_.stop();
  thread_.join();
}

void LoopServer::put(const std::string& path, const std::string& body, const std::string& type) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[path] = {body, type};
}

void LoopServer::trickle(const std::string& path, std::size_t total, std::size_t chunk,
                         int everyMs, const std::string& pattern) {
  std::lock_guard<std::mutex> lock(mutex_);
  trickles_[path] = {total, chunk, everyMs, pattern};
}

// Call it before the app asks for the path; a request already answered is not affected.
void LoopServer::hold(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_[path] = true;
}

void LoopServer::release(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_[path] = false;
  }
  cv_.notify_all();
}

void LoopMixerTest::SetUp() {
  platform::Log::setQuiet(true);
  platform::HttpSettings::app().connectTimeoutMs = 2000;
  char tmpl[] = "/tmp/kv-loopmixer-XXXXXX";
  dir_ = mkdtemp(tmpl);
  // Both directories point into this test's own folder before the first setting is stored.
  platform::Files::setDataDir(dir_ + "/data");
  platform::Files::setCacheDir(dir_ + "/cache");
  assets::Permissions::setMicrophoneAnswer(true);
  Utils::setStoredValue(StoredKeys::loopMixerXMLURL, server.url("/catalog.xml"));
}

void LoopMixerTest::TearDown() {
  closeMixer();
  platform::KeyValueStore::closeShared();
  std::error_code ec;
  // With an error code the removal does not throw, so leftovers cannot fail a test.
  std::filesystem::remove_all(dir_, ec);
}

std::string LoopMixerTest::catalogXml(const std::vector<std::vector<TrackSpec>>& songs,
                                      const std::string& rootOpen, const std::string& rootClose,
                                      const std::string& p) {
  // The prefix goes on both tags: "x:" gives <x:name>…</x:name>. The root tags are inserted as
  // passed, so a caller using a prefix puts it there too.
  auto el = [&p](const std::string& name, const std::string& text) {
    return "<" + p + name + ">" + text + "</" + p + name + ">";
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + rootOpen + "\n" +
                    el("baseURL", server.url("/loops")) + "\n";
  int n = 0;
  for (const auto& song : songs) {
    xml += "<" + p + "song name=\"Song " + std::to_string(++n) + "\">\n";
    for (const auto& t : song)
      xml += "  " +
             el("track", el("name", t.name) + el("url", t.file) + el("volume", t.volume) +
                             el("pan", t.pan) + el("mute", t.mute) + el("solo", t.solo)) +
             "\n";
    xml += "</" + p + "song>\n";
  }
  return xml + rootClose + "\n";
}

void LoopMixerTest::serveCatalog(const std::vector<std::vector<TrackSpec>>& songs,
                                 const std::string& rootOpen, const std::string& rootClose) {
  server.put("/catalog.xml", catalogXml(songs, rootOpen, rootClose), "text/xml");
}

void LoopMixerTest::serveLoop(const std::string& file, const std::vector<float>& mono, int rate,
                              int channels, bool vbr) {
  server.put("/loops/" + file, encodeMp3(mono, rate, channels, vbr), "audio/mpeg");
}

// The reference is good until closeMixer(). An alert also ends the wait, so tests of a failing
// catalog get through here.
loopMixer::LoopMixer2& LoopMixerTest::open() {
  root = platform::make<loopMixer::DocClass>(&driver.stage());
  root->setY(30);
  mixer = root->loopMixer();
  EXPECT_TRUE(driver.runUntil([this] { return mixer->catalogLoaded() || !alerts().empty(); }));
  return *mixer;
}

void LoopMixerTest::waitLoaded() {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(driver.runUntil([this] { return mixer->loaded(); }, 30000));
}

std::vector<float> LoopMixerTest::play(std::int64_t frames, int block) {
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(frames) * 2);
  for (std::int64_t done = 0; done < frames;) {
    // The last block is cut to what remains: 44100 frames in blocks of 1024 are 43 full blocks and
    // one of 68.
    const int n = static_cast<int>(std::min<std::int64_t>(block, frames - done));
    auto b = driver.pullAudio(n);
    out.insert(out.end(), b.begin(), b.end());
    driver.advance(0);
    done += n;
  }
  return out;
}

std::vector<Alert*> LoopMixerTest::alerts() {
  std::vector<Alert*> out;
  for (int i = 0; i < driver.stage().numChildren(); ++i)
    if (auto* a = dynamic_cast<Alert*>(driver.stage().getChildAt(i)); a && !a->closed())
      out.push_back(a);
  return out;
}

void LoopMixerTest::closeAlerts() {
  // alerts() returns a separate list, so destroying an alert cannot disturb the loop.
  for (Alert* a : alerts()) a->destroy();
}

// Can be called repeatedly: tests use it between runs and TearDown calls it again. mixer is
// cleared with root because it was obtained from it.
void LoopMixerTest::closeMixer() {
  if (root && !root->disposed()) root->destroy();
  root = nullptr;
  mixer = nullptr;
  closeAlerts();
}

// A positive lag means part starts that many frames into whole: with 100 frames of silence before
// it, whole[i] equals part[i - 100] and the lag is 100.
Match bestLag(const std::vector<float>& whole, const std::vector<float>& part, int maxLag) {
  // -2 lies below any correlation, so the first lag tried replaces it; on a tie the earlier lag
  // stays.
  Match best{0, -2};
  const std::size_t n = std::min(whole.size(), part.size());
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    // Leaving maxLag frames out at both ends keeps the index into part in range and compares the
    // same number of frames at each lag. Inputs of 2 * maxLag frames or fewer compare nothing and
    // give correlation 0.
    for (std::size_t i = static_cast<std::size_t>(maxLag); i + static_cast<std::size_t>(maxLag) < n;
         ++i) {
      const double x = whole[i], y = part[static_cast<std::size_t>(static_cast<long>(i) - lag)];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    // Dividing by both energies makes the result independent of volume; silence on either side
    // counts as 0 instead of dividing by zero.
    const double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
    if (c > best.correlation) best = {lag, c};
  }
  return best;
}

std::vector<float> left(const std::vector<float>& interleaved) {
  std::vector<float> out(interleaved.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = interleaved[2 * i];
  return out;
}

}  // namespace loopmixer_test
