#pragma once
// The Mixer/Recorder on a headless stage against a small web server of the test's own: a
// catalog and MP3 loops made for the test (LAME-encoded, any rate, mono or stereo, CBR or
// VBR), files held back until the test lets them go, and the microphone allowed.

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "applications/loopMixer/DocClass.h"
#include "applications/loopMixer/LoopMixer2.h"
#include "objects/Alert.h"
#include "platform/core/Ref.h"
#include "platform/testing/Driver.h"

namespace loopmixer_test {

// A loop's own sound: seeded noise, low-passed a little so the MP3 keeps it well, at
// amplitude 0.2; frames at 44 100 Hz, mono.
std::vector<float> noiseLoop(std::size_t frames, unsigned seed, float amplitude = 0.2f);
// An MP3 of mono samples at rate, as channels (1 or 2, both alike), CBR 192 kbps or VBR.
std::string encodeMp3(const std::vector<float>& mono, int rate, int channels, bool vbr);

class LoopServer {
 public:
  LoopServer();
  ~LoopServer();
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // path → body; anything not put is a 404.
  void put(const std::string& path, const std::string& body,
           const std::string& type = "application/octet-stream");
  // A path that sends the pattern over and over (an MP3 stays a valid MP3 repeated) a few
  // bytes at a time: chunk bytes every everyMs of real time, announcing total.
  void trickle(const std::string& path, std::size_t total, std::size_t chunk, int everyMs,
               const std::string& pattern);
  // A held path answers only once released.
  void hold(const std::string& path);
  void release(const std::string& path);

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, std::pair<std::string, std::string>> files_;
  std::map<std::string, bool> held_;
  struct Trickle {
    std::size_t total, chunk;
    int everyMs;
    std::string pattern;
  };
  std::map<std::string, Trickle> trickles_;
  bool stopping_ = false;
};

// One track of a catalog made by the test.
struct TrackSpec {
  std::string name;
  std::string file;  // below /loops/
  std::string volume = "1", pan = "0", mute = "false", solo = "false";
};

class LoopMixerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A catalog: one song per list of tracks, named "Song 1", "Song 2", …; every element
  // name gets the prefix (with its colon) when one is given.
  std::string catalogXml(const std::vector<std::vector<TrackSpec>>& songs,
                         const std::string& rootOpen = "<catalog>",
                         const std::string& rootClose = "</catalog>",
                         const std::string& prefix = "");
  // Serves /catalog.xml.
  void serveCatalog(const std::vector<std::vector<TrackSpec>>& songs,
                    const std::string& rootOpen = "<catalog>",
                    const std::string& rootClose = "</catalog>");
  // Serves /loops/FILE as an MP3 of the samples.
  void serveLoop(const std::string& file, const std::vector<float>& mono, int rate = 44100,
                 int channels = 2, bool vbr = false);
  // Opens the tool as the hub does and waits for the catalog (not the song).
  loopMixer::LoopMixer2& open();
  // Waits until the song has loaded.
  void waitLoaded();
  // Pulls frames of output in device-sized blocks, letting the app loop run between them
  // (so the microphone hears the loopback); returns them interleaved.
  std::vector<float> play(std::int64_t frames, int block = 1024);
  // Open alerts on the stage, oldest first.
  std::vector<Alert*> alerts();
  void closeAlerts();
  void closeMixer();

  platform::testing::Driver driver{1280, 800};
  LoopServer server;
  platform::Ref<loopMixer::DocClass> root;
  loopMixer::LoopMixer2* mixer = nullptr;
  std::string dir_;
};

// The lag (frames) at which `part` best matches `whole` (mono, from 0), searched over
// ±maxLag, and the normalised correlation there.
struct Match {
  int lag = 0;
  double correlation = 0;
};
Match bestLag(const std::vector<float>& whole, const std::vector<float>& part, int maxLag);
// The left channel of interleaved stereo.
std::vector<float> left(const std::vector<float>& interleaved);

}  // namespace loopmixer_test
