#pragma once
// The markup subset of text fields, read into styled text and written back:
//   <font face="…" color="#RRGGBB" size="N|+N|-N" letterSpacing="N">, <b>, <i>, <u>,
//   <bi> (bold italic), <br>, <p align="left|center|right|justify">,
//   <textformat leading="N">, and the entities &lt; &gt; &amp; &quot; &apos; &nbsp; &#N; &#xN;.
// Other tags are dropped and their text kept. Reading never fails: a '<' or '&' that does
// not start a tag or an entity is text, a close tag without its open tag is ignored, and
// open tags left unclosed end with the text.

#include <string>
#include <string_view>

#include "platform/text/StyledText.h"

namespace platform {

class HtmlMarkup {
 public:
  // The styled text for markup; base is the format outside every tag.
  static StyledText parse(std::string_view html, const CharFormat& base);
  // Markup that parse() reads back to the same text and formats.
  static std::string generate(const StyledText& text);
  // Text with <, >, &, " and ' written as entities.
  static std::string escape(std::string_view text);
};

}  // namespace platform
