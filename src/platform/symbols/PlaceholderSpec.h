#pragma once
// What a symbol file says about one placeholder: an element with a data-kv attribute that
// stands for an object the code makes (a text field, a stepper, an instance of a
// registered class). The box is in the coordinates of the part that holds it.

#include <cstdint>
#include <map>
#include <string>

namespace platform {

struct PlaceholderSpec {
  std::string id;          // the element's id: the made object's name
  std::string kind;        // data-kv: textfield, input, button, stepper, instance, ...
  std::string className;   // data-kv-class
  std::string symbolName;  // the file it comes from (for messages)
  double x = 0, y = 0, width = 0, height = 0;
  // Every data-kv-NAME attribute under NAME ("size", "color", "align", "label", ...), and
  // "text" for the element's own text when it has some and no data-kv-text.
  std::map<std::string, std::string> attributes;

  // The attribute's text, or fallback when absent.
  std::string attr(const std::string& name, const std::string& fallback = "") const;
  // The attribute as a number, or fallback when absent or not a number.
  double number(const std::string& name, double fallback) const;
  // "true", "yes", "1" (any case) are true; absent gives fallback.
  bool flag(const std::string& name, bool fallback = false) const;
  // A colour written as six hexadecimal digits ("cc0000", also "#cc0000"), as 0xRRGGBB;
  // fallback when absent or malformed.
  std::uint32_t color(const std::string& name, std::uint32_t fallback) const;
};

}  // namespace platform
