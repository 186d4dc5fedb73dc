// Namespace removal and parsing of any text a server may send.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRuntime.h"
#include "Utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runtime();
  std::string text(reinterpret_cast<const char*>(data), size);
  pugi::xml_parse_result status;
  auto doc = Utils::xmlResult(text, &status);
  // A document that did not parse is handed on empty, never half read.
  if (!status && doc->first_child()) fuzz::fail("a broken document kept nodes");
  return 0;
}
