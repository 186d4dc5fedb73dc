/*
 * Registers factories that turn a placeholder in the screen art into a live control. Each factory
 * runs later, when a symbol is built, and reads the placeholder's size and attributes; install()
 * must therefore come before the screen is created, as the Synthesizer constructor does.
 */
#include "synth/ScreenClasses.h"

#include "Utils.h"
#include "objects/PlayButton.h"
#include "objects/StopButton.h"
#include "platform/controls/ProgressBar.h"
#include "platform/symbols/SymbolLibrary.h"
#include "synth/Knob.h"
#include "platform/core/Ref.h"

using namespace platform;

namespace synth {

void ScreenClasses::install() {
  SymbolLibrary& lib = SymbolLibrary::instance();
  // Each class is checked on its own, so repeated calls keep the factory already registered.
  if (!lib.factory().hasClass(kKnob))
    lib.registerClass(kKnob, [](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
      // data-kv-art names other knob art; the box sets the size of the art's own box (not of
      // its bounds, which change as the inside turns).
      auto knob = make<Knob>(spec.attr("art", Knob::kDefaultArt));
      const Rect doc = knob->artBox();
      // Width and height scale separately: a box 60 wide over art 40 wide gives 1.5. A zero size
      // on either side leaves that axis unscaled and avoids dividing by zero.
      if (spec.width > 0 && doc.width > 0) knob->setScaleX(spec.width / doc.width);
      if (spec.height > 0 && doc.height > 0) knob->setScaleY(spec.height / doc.height);
      return knob;
    });
  if (!lib.factory().hasClass(kPlayButton))
    lib.registerClass(kPlayButton, [](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
      return make<PlayButton>(spec.attr("art", "PlayButton"));
    });
  if (!lib.factory().hasClass(kStopButton))
    lib.registerClass(kStopButton, [](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
      return make<StopButton>(spec.attr("art", "StopButton"));
    });
  if (!lib.factory().hasClass(kProgressBar))
    lib.registerClass(kProgressBar, [](const PlaceholderSpec& spec) -> Ref<DisplayObject> {
      auto bar = make<ProgressBar>();
      // The bar is resized, not scaled, and only when both sides are given.
      if (spec.width > 0 && spec.height > 0) bar->setSize(spec.width, spec.height);
      // Colours to suit the panel it sits on.
      if (auto c = spec.attr("track"); !c.empty()) bar->setTrackColor(Utils::colorValue(c));
      // An absent or empty attribute keeps the bar's own colour.
      if (auto c = spec.attr("fill"); !c.empty()) bar->setFillColor(Utils::colorValue(c));
      if (auto c = spec.attr("border"); !c.empty()) bar->setBorderColor(Utils::colorValue(c));
      return bar;
    });
}

}  // namespace synth
