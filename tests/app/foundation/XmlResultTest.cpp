// Namespace removal gives what the plain regular expression gives, on any mix of marks and
// quotes, and a long run of marks that never close stays linear.

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "Utils.h"

namespace {

// The document as text, or "broken" when it did not parse.
std::string shown(const pugi::xml_document& doc, const pugi::xml_parse_result& status) {
  if (!status) return "broken";
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

std::string byRegex(const std::string& text) {
  static const std::regex kDefaultNamespace("xmlns=[^\"]*\"[^\"]*\"", std::regex::icase);
  std::string stripped = std::regex_replace(text, kDefaultNamespace, "");
  pugi::xml_document doc;
  pugi::xml_parse_result status = doc.load_buffer(stripped.data(), stripped.size());
  return shown(doc, status);
}

std::string byUtils(const std::string& text) {
  pugi::xml_parse_result status;
  auto doc = Utils::xmlResult(text, &status);
  return shown(*doc, status);
}

}  // namespace

TEST(XmlResult, MatchesTheRegularExpressionOnAnyMixOfMarksAndQuotes) {
  const std::string cases[] = {
      "<a xmlns=\"u\">x</a>",
      "<a XmLnS=\"u\" b=\"1\">x</a>",
      "<a>xmlns=</a>",
      "<a>xmlns=\"</a>",
      "<a>xmlns=xmlns=xmlns=\"q\" tail</a>",
      "<a>xmlns=\"one</a><!-- \" -->",
      "<a b=\"1\">xmlns= then xmlns=\"x\"</a>",
      "<r xmlns:p=\"urn:p\"><p:a/></r>",
  };
  for (const std::string& text : cases) EXPECT_EQ(byUtils(text), byRegex(text)) << text;

  // Random texts of the pieces that matter: marks in both cases, lone and paired quotes.
  const char* pieces[] = {"xmlns=", "XMLNS=", "xmlns", "\"", "\"\"", "<a ",      ">",
                          "</a>",   "<a>",    "b=",    " ",  "x",    "xmlns:p=", "\n"};
  std::mt19937 rng(17);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), count(0, 14);
  for (int n = 0; n < 3000; ++n) {
    std::string text = n % 2 ? "<a>" : "";
    for (std::size_t k = count(rng); k > 0; --k) text += pieces[piece(rng)];
    if (n % 2) text += "</a>";
    ASSERT_EQ(byUtils(text), byRegex(text)) << text;
  }
}

TEST(XmlResult, ManyUnclosedMarksFinish) {
  std::string marks;
  marks.reserve(12u << 20);
  while (marks.size() < (12u << 20)) marks += "xmlns=";
  auto doc = Utils::xmlResult("<r>" + marks + "</r>");
  EXPECT_EQ(std::string(doc->child("r").text().get()).size(), marks.size());

  // A single quote at the end pairs with nothing: still all kept.
  doc = Utils::xmlResult("<r>" + marks + "\"</r>");
  EXPECT_EQ(std::string(doc->child("r").text().get()).size(), marks.size() + 1);
}
