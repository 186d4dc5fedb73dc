/*
 * Starts the Transcriber's root on the hub's stage and forwards two menu commands, one to the
 * application and one to the device orientation. The constructor order matters: modes, zoom and
 * window type are set before buildDesktop(), and the application is initialised only once it
 * exists.
 */
#include "applications/transcriber/DocClassMobile.h"

#include "StoredKeys.h"
#include "applications/DocClassBaseMaster.h"
#include "applications/transcriber/MP3Pitch.h"
#include "applications/transcriber/Transcriber.h"
#include "applications/transcriber/TranscribingUnit.h"
#include "platform/display/Stage.h"
#include "platform/system/System.h"
#include "utils/UtilsAir.h"
#include "window/WindowManager.h"

using namespace platform;

namespace transcriber {

DocClassMobile::DocClassMobile(Stage& stage) : DocClass(&stage) {
  if (DocClassBaseMaster* hub = DocClassBaseMaster::instance) hub->showBarText("Transcriber");
  assets::MP3Pitch::setSimple(true);
  TranscribingUnit::setAutoDisableKeyboard(true);
  saveMessage = kSaveMessage;
  isMobile = true;

  // Later settings win: a stage 1280 wide gives 2.1, then a stored "1.8" makes it 1.8. With a
  // narrower stage and nothing readable stored, the run's current zoom stays.
  if (stage.stageWidth() > kWideStage) setStageScale(kWideScale);
  double stored = 0;
  if (readScale(utils::UtilsAir::getStoredValue(StoredKeys::lastStageScale), stored))
    setStageScale(stored);

  setPlayerType("mobile");
  stage.align = "TL";
  stage.scaleMode = "noScale";
  System::setKeepAwake(true);
  window::WindowManager::setWinType("xp");

  buildDesktop();
  if (Transcriber* app = clip()) {
    app->init();
    app->makeDropDownMenu();
  }
}

DocClassMobile::~DocClassMobile() = default;

void DocClassMobile::openLocal() {
  if (Transcriber* app = clip()) app->openLocalDialog();
}

void DocClassMobile::rotate() {
  utils::UtilsAir::orientationChange();
}

}  // namespace transcriber
