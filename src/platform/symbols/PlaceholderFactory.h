#pragma once
// The makers of placeholder objects: one per kind (data-kv="textfield", "stepper", ...)
// and one per class name (data-kv-class="synth.Knob"). The platform installs the kinds it
// can serve itself (textfield, input, stepper); the app registers the rest at start-up.

#include <functional>
#include <map>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/symbols/PlaceholderSpec.h"
#include "platform/core/Ref.h"

namespace platform {

using PlaceholderFn = std::function<Ref<DisplayObject>(const PlaceholderSpec&)>;

class PlaceholderFactory {
 public:
  PlaceholderFactory() { resetToDefaults(); }

  // A null fn removes the entry.
  void registerKind(const std::string& kind, PlaceholderFn fn);
  void registerClass(const std::string& className, PlaceholderFn fn);
  bool hasKind(const std::string& kind) const { return kinds_.count(kind) != 0; }
  bool hasClass(const std::string& className) const { return classes_.count(className) != 0; }
  // Forgets what the app registered and puts back the platform's own kinds.
  void resetToDefaults();

  // The factory for spec: its class when registered, else its kind; null when neither.
  const PlaceholderFn* find(const PlaceholderSpec& spec) const;

  // An empty container: stands in for what nobody can make, so code still finds the name.
  static Ref<DisplayObject> emptyPlaceholder(const PlaceholderSpec& spec);
  // The platform's text fields for textfield and input placeholders.
  static Ref<DisplayObject> makeTextField(const PlaceholderSpec& spec, bool input);
  // The platform's numeric stepper for stepper placeholders.
  static Ref<DisplayObject> makeStepper(const PlaceholderSpec& spec);

 private:
  std::map<std::string, PlaceholderFn> kinds_;
  std::map<std::string, PlaceholderFn> classes_;
};

}  // namespace platform
