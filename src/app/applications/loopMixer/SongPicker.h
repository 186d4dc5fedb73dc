#pragma once
// The loop mixer's song list: a dimmed overlay over the whole stage with the titles of the
// catalog's songs, OPEN (plays the selected one and closes) and CLOSE. It loads the
// catalog itself, from the address in use, and lists every song element at any depth in
// document order, so its rows are numbered as the mixer numbers its songs. A catalog that
// does not load leaves the list empty.

#include <vector>

#include "applications/loopMixer/SongPlayer.h"
#include "assets/Preloader.h"
#include "objects/KVClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Subscription.h"
#include "ui/ListBox.h"
#include "ui/UIButton.h"

namespace loopMixer {

class SongPicker : public KVClip {
 public:
  static constexpr double kBackgroundAlpha = 0.8;
  static constexpr int kRowFontSize = 20;
  static constexpr double kButtonsBelow = 20;  // below the list
  static constexpr double kOpenGap = 10;       // OPEN's right edge left of the centre line
  static constexpr double kCloseGap = 15;      // CLOSE's left edge right of the centre line

  // Shows itself on top of the stage and starts loading the catalog. player (may be null)
  // is told which song to play; it must outlive the picker or close it first.
  explicit SongPicker(SongPlayer* player);
  ~SongPicker() override;

  void doOpenClick();
  void doCloseClick() { destroy(); }
  void resize();
  void destroy() override;

  ui::ListBox* listBox() const { return listBox_.get(); }
  ui::UIButton* btnOpen() const { return btnOpen_.get(); }
  ui::UIButton* btnClose() const { return btnClose_.get(); }
  KVClip* background() const { return background_.get(); }
  assets::Preloader* loader() const { return loader_.get(); }

 private:
  SongPlayer* player_;
  platform::Ref<KVClip> background_;
  platform::Ref<ui::ListBox> listBox_;
  platform::Ref<ui::UIButton> btnOpen_, btnClose_;
  platform::Ref<assets::Preloader> loader_;
  std::vector<platform::Subscription> subs_;
  platform::Subscription resizeSub_;

  void doCatalogLoaded();
};

}  // namespace loopMixer
