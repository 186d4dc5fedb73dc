// The Transcriber's stored song list holding any text: it reads or is known not to, and
// a list written back from what was read reads the same.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRuntime.h"
#include "StoredKeys.h"
#include "applications/transcriber/SongList.h"
#include "utils/UtilsAir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runtime();
  std::string text(reinterpret_cast<const char*>(data), size);
  utils::UtilsAir::setStoredValue(StoredKeys::transcriberSongList, text);
  bool readable = false;
  auto records = transcriber::SongList::read(&readable);
  if (readable != transcriber::SongList::readable()) fuzz::fail("two answers to readable");
  if (!readable) return 0;
  transcriber::SongList::write(records);
  bool again = false;
  auto back = transcriber::SongList::read(&again);
  if (!again || back.size() != records.size()) fuzz::fail("a written list reads differently");
  for (std::size_t i = 0; i < back.size(); ++i)
    if (back[i].label() != records[i].label()) fuzz::fail("a written entry reads differently");
  return 0;
}
