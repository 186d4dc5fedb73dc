// The Transcriber's demo song list from any answer, and each song record it holds: a
// record as written reads back with the same label.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRuntime.h"
#include "Utils.h"
#include "applications/transcriber/SongRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runtime();
  std::string text(reinterpret_cast<const char*>(data), size);
  auto doc = Utils::xmlResult(text);
  for (const auto& record : transcriber::SongRecord::allIn(*doc)) {
    (void)record.trackXML();
    auto again = transcriber::SongRecord::parse(record.xml());
    if (!again) fuzz::fail("a record as written does not read");
    if (again->label() != record.label()) fuzz::fail("a record reads back with another label");
  }
  if (auto one = transcriber::SongRecord::parse(text)) {
    (void)one->label();
    (void)one->fromServer();
  }
  return 0;
}
