/*
 * Builds the overlay and starts the catalog load in the constructor, so the picker is on the stage
 * before its rows exist. When the load completes, the titles are added in catalog order, and OPEN
 * hands the selected row's index to the player. Both buttons end in destroy(), which releases the
 * subscriptions before the parts they refer to.
 */
#include "applications/loopMixer/SongPicker.h"

#include "Utils.h"
#include "applications/DocClassBaseMaster.h"
#include "applications/loopMixer/Catalog.h"
#include "applications/loopMixer/CatalogAddress.h"
#include "assets/KVEvent.h"
#include "platform/display/InputEvents.h"
#include "platform/display/Stage.h"

using namespace platform;

namespace loopMixer {

SongPicker::SongPicker(SongPlayer* player) : player_(player) {
  background_ = Utils::fill("000000");
  background_->setAlpha(kBackgroundAlpha);
  addChild(background_);
  // This is a static setting shared by list rows in general, set here before the catalog adds any.
  ui::ListBoxRecord::fontSize = kRowFontSize;
  listBox_ = make<ui::ListBox>();
  addChild(listBox_);
  btnOpen_ = make<ui::UIButton>("OPEN");
  subs_.push_back(btnOpen_->on(MouseEvent::CLICK, [this](Event&) { doOpenClick(); }));
  addChild(btnOpen_);
  btnClose_ = make<ui::UIButton>("CLOSE");
  subs_.push_back(btnClose_->on(MouseEvent::CLICK, [this](Event&) { doCloseClick(); }));
  addChild(btnClose_);

  // A loader of its own: one catalog load per loader.
  loader_ = make<assets::Preloader>();
  subs_.push_back(
      loader_->on(assets::Preloader::XML_LOAD_COMPLETE, [this](Event&) { doCatalogLoaded(); }));
  loader_->loadXML(CatalogAddress::current());

  // Without a stage the picker is neither shown nor laid out, though the catalog still loads.
  if (Stage* s = DocClassBaseMaster::appStage()) {
    s->addChild(Ref<DisplayObject>(this));
    resizeSub_ = s->on(KVEvent::RESIZE, [this](Event&) { resize(); });
  }
  resize();
}

SongPicker::~SongPicker() = default;

void SongPicker::doCatalogLoaded() {
  if (disposed()) return;
  // Read as the mixer reads it, so row i is the mixer's song i.
  for (const CatalogSong& song : Catalog::parse(loader_->xml()).songs)
    listBox_->addRecord(song.name);
  resize();
}

void SongPicker::doOpenClick() {
  const int i = listBox_->selectedRecords();
  // With no row selected, OPEN does nothing and the picker stays open.
  if (i < 0) return;
  // If playSong() leads to this picker being closed, self keeps it alive, and the destroy() below
  // then returns at once.
  Ref<SongPicker> self(this);
  if (player_) player_->playSong(i);
  destroy();
}

void SongPicker::resize() {
  if (disposed()) return;
  Stage* s = DocClassBaseMaster::appStage();
  if (!s) return;
  const double w = s->stageWidth(), h = s->stageHeight();
  background_->setPosition(0, 0);
  background_->setWidth(w);
  background_->setHeight(h);
  listBox_->setWidth(0.8 * w);
  listBox_->setHeight(0.6 * h);
  listBox_->resize();
  // Centres on the size the list reports after its own resize. If it takes the size asked for, a
  // 1000 by 600 stage gives a list of 800 by 360 at (100, 120), buttons at y 500, OPEN ending at
  // 490 and CLOSE starting at 515.
  listBox_->setX((w - listBox_->width()) / 2);
  listBox_->setY((h - listBox_->height()) / 2);
  const double by = listBox_->y() + listBox_->height() + kButtonsBelow;
  btnOpen_->setX(w / 2 - btnOpen_->width() - kOpenGap);
  btnOpen_->setY(by);
  btnClose_->setX(w / 2 + kCloseGap);
  btnClose_->setY(by);
}

void SongPicker::destroy() {
  if (disposed()) return;
  Ref<SongPicker> self(this);
  resizeSub_.reset();
  subs_.clear();
  loader_->destroy();
  listBox_->destroy();
  btnOpen_->destroy();
  btnClose_->destroy();
  KVClip::destroy();
}

}  // namespace loopMixer
