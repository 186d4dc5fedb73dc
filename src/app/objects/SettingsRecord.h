#pragma once
// The base of a custom row of the settings screen. The screen places the record (its y),
// gives it the stage's width at every layout and takes its height as the row's height.
//
// Width is the record's own layout width, not a scale: assigning it keeps the value and
// lets the record lay itself out (layout()); the height is what the record then covers.

#include "objects/KVClip.h"

class SettingsRecord : public KVClip {
 public:
  SettingsRecord();
  ~SettingsRecord() override;

  double width() const override { return recordWidth_; }
  void setWidth(double w) override;

  // Called by the screen as it closes: a record stores what it edits here.
  virtual void doClose() {}

 protected:
  // Lays the record out for width(); nothing in the base.
  virtual void layout() {}

 private:
  double recordWidth_ = 0;
};
