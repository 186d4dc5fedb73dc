#pragma once
// Every live channel strip, in creation order. Solo is a property of the whole desk: a
// strip asks this list whether any other strip is soloed. Strips join when made and leave
// in destroy (or when freed without it); the loop mixer empties the list with its song.

#include <vector>

namespace platform {
class Runtime;
}

namespace objects {

class MixerColumn;

class MixerColumnList {
 public:
  static MixerColumnList& instance();

  const std::vector<MixerColumn*>& strips() const { return strips_; }
  void add(MixerColumn* strip) { strips_.push_back(strip); }
  // Drops every occurrence of the strip.
  void remove(const MixerColumn* strip);
  void clear() { strips_.clear(); }
  bool contains(const MixerColumn* strip) const;
  bool anySoloed() const;

 private:
  friend class platform::Runtime;
  MixerColumnList() = default;

  std::vector<MixerColumn*> strips_;
};

}  // namespace objects
