#pragma once
// What the song picker needs of the loop mixer: start the catalog's song at an index (the
// songs numbered in document order, as the picker lists them).

namespace loopMixer {

class SongPlayer {
 public:
  virtual ~SongPlayer() = default;
  virtual void playSong(int index) = 0;
};

}  // namespace loopMixer
