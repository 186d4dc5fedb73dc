#pragma once
// The Transcriber's root as the hub makes it: it puts itself on the stage, names itself in
// the hub's bar, takes its zoom (a wide stage starts larger; a stored zoom wins), keeps
// the screen awake and opens the desktop with the about window and the menu bar.

#include "applications/transcriber/DocClass.h"

namespace platform {
class Stage;
}  // namespace platform

namespace transcriber {

class DocClassMobile : public DocClass {
 public:
  static constexpr const char* kSaveMessage =
      "Clicking OK will attempt to save the file to the web and locally.  You have to be "
      "logged in for this to work.";

  explicit DocClassMobile(platform::Stage& stage);
  ~DocClassMobile() override;

  void openLocal() override;
  void rotate() override;
};

}  // namespace transcriber
