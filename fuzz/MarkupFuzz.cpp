// The app's markup conversion and the text fields' reading of the markup it gives: any
// text reads, and what reading gives is written back to markup that reads the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzRuntime.h"
#include "Utils.h"
#include "platform/text/HtmlMarkup.h"

namespace {

// Each character's format, as far as generate() writes it: not the leading (the
// textformat tag), not the alignment (written once a paragraph, while mis-nested tags
// can give one paragraph's characters several), and not the format of a line break
// itself (an empty paragraph is written without a font tag).
std::vector<platform::CharFormat> formats(const platform::StyledText& t) {
  std::vector<platform::CharFormat> out(t.text().size());
  t.forEachRun([&](std::size_t b, std::size_t e, const platform::CharFormat& f) {
    for (std::size_t i = b; i < e && i < out.size(); ++i) {
      if (t.text()[i] == U'\n') continue;
      out[i] = f;
      out[i].leading = 0;
      out[i].align = {};
    }
  });
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::runtime();
  std::string text(reinterpret_cast<const char*>(data), size);
  platform::CharFormat base;
  for (bool lineBreaks : {true, false}) {
    platform::StyledText styled =
        platform::HtmlMarkup::parse(Utils::htmlText(text, lineBreaks), base);
    platform::StyledText again =
        platform::HtmlMarkup::parse(platform::HtmlMarkup::generate(styled), base);
    if (again.text() != styled.text() || formats(again) != formats(styled))
      fuzz::fail("generated markup reads back different");
  }
  (void)platform::HtmlMarkup::escape(text);
  return 0;
}
