/*
 * Answers desk-wide questions by walking the strip pointers one after another. The list does not
 * own the strips, and anySoloed() dereferences each pointer, so a strip has to be removed before
 * it is freed.
 */
#include "applications/loopMixer/MixerColumnList.h"

#include <algorithm>

#include "applications/loopMixer/MixerColumn.h"
#include "platform/core/Runtime.h"

namespace objects {

MixerColumnList& MixerColumnList::instance() {
  return platform::Runtime::current().get<MixerColumnList>();
}

void MixerColumnList::remove(const MixerColumn* strip) {
  std::erase(strips_, strip);
}

bool MixerColumnList::contains(const MixerColumn* strip) const {
  return std::find(strips_.begin(), strips_.end(), strip) != strips_.end();
}

bool MixerColumnList::anySoloed() const {
  return std::any_of(strips_.begin(), strips_.end(),
                     [](const MixerColumn* s) { return s->solo(); });
}

}  // namespace objects
