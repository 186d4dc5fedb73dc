/*
 * Stores the width before layout(), so that width() already returns it there.
 */
#include "objects/SettingsRecord.h"

SettingsRecord::SettingsRecord() = default;

SettingsRecord::~SettingsRecord() = default;

void SettingsRecord::setWidth(double w) {
  recordWidth_ = w;
  layout();
}
