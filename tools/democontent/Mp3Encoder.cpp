/*
 * Turns float stereo audio into a complete MP3 in memory, then puts it on disk through a temporary
 * file. The order is fixed: settings, lame_init_params, the blocks, the flush, and then the header
 * frame, whose contents depend on everything encoded before it.
 */
#include "Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace democontent {

void Mp3Encoder::write(const AudioBuffer& audio, int kbps, const std::filesystem::path& path) {
  // The deleter closes LAME on every way out, including the throws below.
  std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
  if (!lame) throw std::runtime_error("lame_init failed");
  lame_t gf = lame.get();
  lame_set_in_samplerate(gf, AudioBuffer::kSampleRate);
  // Equal input and output rates keep LAME from resampling, so frame counts stay comparable.
  lame_set_out_samplerate(gf, AudioBuffer::kSampleRate);
  lame_set_num_channels(gf, 2);
  lame_set_mode(gf, JOINT_STEREO);
  lame_set_VBR(gf, vbr_off);
  lame_set_brate(gf, kbps);
  lame_set_quality(gf, 7);  // LAME's "fast" setting: the build should not wait long
  // Reserves the first frame, which is filled in at the end.
  lame_set_bWriteVbrTag(gf, 1);
  // Keeps LAME from putting an ID3 tag in front, so the reserved frame starts at byte 0.
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params failed");

  std::vector<unsigned char> mp3;
  constexpr int kChunk = 8192;
  // LAME's worst case for a block is 1.25 times its samples plus 7200 bytes, here 17440.
  std::vector<unsigned char> chunk(kChunk * 5 / 4 + 7200);
  // Copies, so that clamping leaves the caller's buffer as it was.
  std::vector<float> left(audio.left()), right(audio.right());
  // LAME expects full scale at +-1 and does not clip for us.
  for (float& s : left) s = std::clamp(s, -1.0f, 1.0f);
  for (float& s : right) s = std::clamp(s, -1.0f, 1.0f);
  const int64_t frames = audio.frames();
  for (int64_t at = 0; at < frames; at += kChunk) {
    // The last block may be short: 20000 frames go in as 8192, 8192 and 3616.
    const int n = static_cast<int>(std::min<int64_t>(kChunk, frames - at));
    const int got = lame_encode_buffer_ieee_float(gf, left.data() + at, right.data() + at, n,
                                                  chunk.data(), static_cast<int>(chunk.size()));
    if (got < 0) throw std::runtime_error("lame_encode_buffer failed");
    // `got` may be 0 while LAME is still gathering input.
    mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + got);
  }
  const int tail = lame_encode_flush(gf, chunk.data(), static_cast<int>(chunk.size()));
  if (tail < 0) throw std::runtime_error("lame_encode_flush failed");
  mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + tail);

  // LAME left an empty first frame in the stream for this header.
  unsigned char tag[2880];
  const size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
  // LAME returns the size it needs when the array is too small, so this check has to precede the
  // copy.
  if (tagSize == 0 || tagSize > sizeof tag || tagSize > mp3.size()) {
    throw std::runtime_error("LAME did not give an Info header frame");
  }
  std::copy(tag, tag + tagSize, mp3.begin());

  std::filesystem::path tmp = path;
  tmp += ".part";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    if (!file) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace democontent
