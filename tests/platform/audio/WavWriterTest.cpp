// WAV output: the bytes of the format, the sample conversion, and the engine's recording.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "AudioTestUtil.h"
#include "platform/audio/SampleDataEvent.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/audio/WavReader.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace {

// The low byte comes first. The top byte is made unsigned before the shift because a byte promotes
// to int, where 0x80 or more shifted by 24 would run into the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | (std::uint32_t)p[3] << 24;
}
// The bytes are joined as an int and then narrowed, so 0x8000 and up read as negative: 00 80 is
// -32768.
std::int16_t s16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(p[0] | p[1] << 8);
}

TEST(WavWriterTest, WritesSixteenBitStereoPcmClippingLoudSamples) {
  // The expected values are the input times 32767, cut toward zero: 0.5 gives 16383.5 and so
  // 16383, and 3e-5 gives 0.98 and so 0. Full scale down is -32767; -32768 comes only from
  // clipping, as with -2. NaN becomes silence.
  struct Case {
    float in;
    std::int16_t out;
  } cases[] = {
      {0, 0},
      {0.5f, 16383},
      {-0.5f, -16383},
      {1, 32767},
      {-1, -32767},
      {1.5f, 32767},
      {-2, -32768},
      {3e-5f, 0},
      {-3e-5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
  };
  std::vector<float> in;
  for (auto& c : cases) in.push_back(c.in);
  // Eleven cases and this one make 12 samples, or 6 frames, so the file is 44 + 24 = 68 bytes.
  in.push_back(0);  // an even count: whole stereo frames
  auto wav = WavWriter::encode(in);
  const std::size_t frames = in.size() / 2;
  ASSERT_EQ(wav.size(), 44 + frames * 4);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  // The RIFF size leaves out its own tag and size field: 60 for these 68 bytes.
  EXPECT_EQ(u32(&wav[4]), wav.size() - 8);
  EXPECT_EQ(std::memcmp(&wav[8], "WAVEfmt ", 8), 0);
  EXPECT_EQ(u32(&wav[16]), 16u);
  EXPECT_EQ(s16(&wav[20]), 1);       // PCM
  EXPECT_EQ(s16(&wav[22]), 2);       // channels
  EXPECT_EQ(u32(&wav[24]), 44100u);  // rate
  EXPECT_EQ(u32(&wav[28]), 176400u);
  EXPECT_EQ(s16(&wav[32]), 4);
  EXPECT_EQ(s16(&wav[34]), 16);
  EXPECT_EQ(std::memcmp(&wav[36], "data", 4), 0);
  EXPECT_EQ(u32(&wav[40]), frames * 4);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(s16(&wav[44 + 2 * i]), cases[i].out) << "input " << cases[i].in;

  WavReader::Pcm pcm;
  std::string error;
  ASSERT_TRUE(WavReader::parse(wav.data(), wav.size(), pcm, error));
  EXPECT_EQ(pcm.frames, frames);
  EXPECT_EQ(pcm.channels, 2);
}

class AudioRecordingTest : public audiotest::AudioTest {};

TEST_F(AudioRecordingTest, EverythingPulledIsWrittenToTheAudioOutFile) {
  auto path = std::filesystem::temp_directory_path() / "kv_audio_out_test.wav";
  ASSERT_TRUE(AudioEngine::instance().setRecordPath(path.string()));
  Ref<Sound> sound = make<Sound>();
  auto sub = sound->on<SampleDataEvent>(SampleDataEvent::SAMPLE_DATA, [](SampleDataEvent& e) {
    for (int i = 0; i < 3000; ++i) e.writeFrame(0.25f, -0.25f);
  });
  auto ch = sound->play();
  auto out = pull(1000);
  AudioEngine::instance().pullFor(100);  // a headless program's 100 ms: 4410 frames
  // The path is replaced before the file is read back, since the parse below needs the finished
  // recording.
  AudioEngine::instance().setRecordPath("");

  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  WavReader::Pcm pcm;
  std::string error;
  ASSERT_TRUE(WavReader::parse(bytes.data(), bytes.size(), pcm, error)) << error;
  // 1000 frames from pull and 4410 from pullFor: both ways of pulling must be recorded.
  EXPECT_EQ(pcm.frames, 5410u);
  EXPECT_EQ(s16(pcm.data), 8191);
  EXPECT_EQ(s16(pcm.data + 2), -8191);
  // The left sample of the last frame, at 4 bytes a frame, shows that the sound lasts to the end
  // of the recording.
  EXPECT_EQ(s16(pcm.data + 4 * 5409), 8191);
  std::filesystem::remove(path);
}

}  // namespace
