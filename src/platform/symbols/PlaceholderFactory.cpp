/*
 * Turns a placeholder's description into a display object through two tables of functions, one
 * keyed by class name and one by kind. A caller gets a function from find and runs it on the spec;
 * when find gives null, emptyPlaceholder supplies a named container instead. The built-in makers
 * read their settings from the spec's attributes and use a default, or the new object's own value,
 * where one is absent. They apply size but set neither name nor position.
 */
#include "platform/symbols/PlaceholderFactory.h"

#include "platform/controls/NumericStepper.h"
#include "platform/display/Container.h"
#include "platform/text/TextField.h"
#include "platform/core/Ref.h"

namespace platform {

void PlaceholderFactory::registerKind(const std::string& kind, PlaceholderFn fn) {
  if (fn)
    kinds_[kind] = std::move(fn);
  else
    kinds_.erase(kind);
}

void PlaceholderFactory::registerClass(const std::string& className, PlaceholderFn fn) {
  if (fn)
    classes_[className] = std::move(fn);
  else
    classes_.erase(className);
}

// Clearing both tables first means a built-in kind that the app replaced or removed comes back
// too. It also ends the life of pointers that find gave out earlier.
void PlaceholderFactory::resetToDefaults() {
  kinds_.clear();
  classes_.clear();
  kinds_["textfield"] = [](const PlaceholderSpec& s) { return makeTextField(s, false); };
  kinds_["input"] = [](const PlaceholderSpec& s) { return makeTextField(s, true); };
  kinds_["stepper"] = [](const PlaceholderSpec& s) { return makeStepper(s); };
}

// An unregistered class is no failure: class "synth.Knob" with kind "stepper" gets the stepper
// maker until that class is registered. The result points into the table, so it is valid only
// while that entry stays.
const PlaceholderFn* PlaceholderFactory::find(const PlaceholderSpec& spec) const {
  if (!spec.className.empty()) {
    auto it = classes_.find(spec.className);
    if (it != classes_.end()) return &it->second;
  }
  auto it = kinds_.find(spec.kind);
  return it == kinds_.end() ? nullptr : &it->second;
}

Ref<DisplayObject> PlaceholderFactory::emptyPlaceholder(const PlaceholderSpec& spec) {
  auto c = make<Container>();
  c->setName(spec.id);
  return c;
}

Ref<DisplayObject> PlaceholderFactory::makeTextField(const PlaceholderSpec& spec, bool input) {
  auto tf = make<TextField>();
  TextFormat f;
  f.font = spec.attr("font", "Lato");
  f.size = spec.number("size", 12);
  f.color = spec.color("color", 0x000000);
  // Absent differs from false here: without the attribute the format keeps its own value, while
  // bold="no" sets false.
  if (spec.attributes.count("bold")) f.bold = spec.flag("bold");
  if (spec.attributes.count("italic")) f.italic = spec.flag("italic");
  std::string align = spec.attr("align", "left");
  f.align = align == "center"    ? TextFormatAlign::Center
            : align == "right"   ? TextFormatAlign::Right
            : align == "justify" ? TextFormatAlign::Justify
                                 : TextFormatAlign::Left;
  tf->setDefaultTextFormat(f);
  if (input) tf->setType(TextFieldType::Input);
  tf->setMultiline(spec.flag("multiline"));
  tf->setWordWrap(spec.flag("wrap"));
  if (spec.attributes.count("selectable")) tf->setSelectable(spec.flag("selectable"));
  // The attribute's presence turns the border on and its value gives only the colour, so an empty
  // value draws a black border.
  if (spec.attributes.count("border")) {
    tf->setBorder(true);
    tf->setBorderColor(spec.color("border", 0x000000));
  }
  if (spec.attributes.count("background")) {
    tf->setBackground(true);
    tf->setBackgroundColor(spec.color("background", 0xffffff));
  }
  tf->setDisplayAsPassword(spec.flag("password"));
  tf->setMaxChars(static_cast<int>(spec.number("maxchars", 0)));
  if (spec.attributes.count("restrict")) tf->setRestrict(spec.attr("restrict"));
  if (spec.width > 0) tf->setWidth(spec.width);
  if (spec.height > 0) tf->setHeight(spec.height);
  // Text from the file is text, never markup.
  tf->setText(spec.attr("text"));
  return tf;
}

Ref<DisplayObject> PlaceholderFactory::makeStepper(const PlaceholderSpec& spec) {
  auto st = make<NumericStepper>();
  double lo = spec.number("min", st->minimum()), hi = spec.number("max", st->maximum());
  // Widen before narrowing so the range never passes through an empty one.
  if (lo > st->maximum()) {
    // With a stepper at 0 to 10 and a wanted range of 20 to 30, setting the minimum first would
    // give 20 to 10, so the maximum moves first.
    st->setMaximum(hi);
    st->setMinimum(lo);
  } else {
    // Here lo is within or below the old range: going from 0 to 10 to -20 to -10 passes through
    // -20 to 10.
    st->setMinimum(lo);
    st->setMaximum(hi);
  }
  st->setStepSize(spec.number("step", st->stepSize()));
  // The value comes after the range and step, and its fallback is the minimum just set.
  st->setValue(spec.number("value", st->minimum()));
  if (spec.width > 0 && spec.height > 0) st->setSize(spec.width, spec.height);
  return st;
}

}  // namespace platform
