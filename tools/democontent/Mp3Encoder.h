#pragma once

#include <filesystem>

#include "AudioBuffer.h"

namespace democontent {

// Encodes a buffer as a constant-bit-rate MP3 with LAME and writes the Info/LAME header frame,
// which records the encoder delay and padding, so that gapless decoders give back exactly the
// frames that went in (a loop then repeats sample-exactly).
class Mp3Encoder {
 public:
  // Throws std::runtime_error when LAME or the file fails.
  static void write(const AudioBuffer& audio, int kbps, const std::filesystem::path& path);
};

}  // namespace democontent
