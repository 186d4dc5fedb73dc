#pragma once
// The real window: an SDL2 window whose stage is drawn by Cairo and uploaded as one
// streaming texture, input from the mouse, touch screen and keyboard, and the app loop on
// the real clock.
//
// The stage measures drawable pixels, so on a HiDPI screen it is larger than the window's
// size in screen units; pointer and touch positions are scaled to match. A turn of the loop
// sleeps in SDL_WaitEventTimeout until the next frame or timer is due (or an event
// arrives), and a frame in which nothing changed draws and uploads nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"

// SDL stays out of the callers' includes.
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;
struct SDL_WindowEvent;

namespace platform {

class SdlDeviceServices;

struct SdlBackendOptions {
  int width = 1280;  // window size in screen units
  int height = 800;
  bool fullScreen = false;
  std::string title = "Kelvor";
  // The user cannot make the window smaller than this.
  int minWidth = 320;
  int minHeight = 240;
};

class SdlBackend {
 public:
  // How many lines one notch of the wheel scrolls (the desktop convention).
  static constexpr int kLinesPerNotch = 3;
  // The longest sleep between turns while a service pump (network) is registered.
  static constexpr double kPumpIntervalMs = 4;

  explicit SdlBackend(SdlBackendOptions options = {});
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Starts SDL's video, opens the window and the sound device. False (with error() telling
  // why) when there is no display to open the window on; a missing sound device only
  // leaves the program silent.
  bool open();
  const std::string& error() const { return error_; }

  // The stage; exists once open() succeeded.
  Stage& stage() { return *stage_; }

  // Runs turns until the window is closed or AppLoop::requestQuit() is called.
  void run();
  // One turn of the loop (AppLoop.h lists the order).
  void turn();

  std::uint64_t framesDrawn() const { return framesDrawn_; }
  // SDL's id of the window (events of other windows are not ours).
  std::uint32_t windowId() const;
  // Drawable pixels per window unit (1 unless the screen is HiDPI).
  double pixelScaleX() const { return scaleX_; }
  double pixelScaleY() const { return scaleY_; }

 private:
  // The runtime this backend made because none was current; the program makes its own.
  std::unique_ptr<Runtime> ownRuntime_;
  SdlBackendOptions options_;
  std::string error_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  int drawableW_ = 0, drawableH_ = 0;
  double scaleX_ = 1, scaleY_ = 1;
  Ref<Stage> stage_;
  // Installed while the window is open.
  std::unique_ptr<SdlDeviceServices> services_;
  double nextFrame_ = 0;
  std::uint64_t framesDrawn_ = 0;
  bool presentNeeded_ = false;
  bool surfaceFresh_ = true;
  double wheelRemainder_ = 0;
  // The one finger that acts as the pointer (others are ignored until it lifts).
  bool fingerDown_ = false;
  std::int64_t fingerTouch_ = 0;  // SDL_TouchID
  std::int64_t finger_ = 0;       // SDL_FingerID
  SDL_Cursor* cursorArrow_ = nullptr;
  SDL_Cursor* cursorHand_ = nullptr;
  SDL_Cursor* cursorIbeam_ = nullptr;
  std::string cursorShape_ = "arrow";

  bool updateDrawableSize();
  // The stage follows the window's new size.
  void followWindowSize();
  void installStageHooks();
  void handle(const SDL_Event& ev);
  void handleWindowEvent(const SDL_WindowEvent& ev);
  void setModifiers(std::uint16_t mod);
  double toStageX(double windowX) const { return windowX * scaleX_; }
  double toStageY(double windowY) const { return windowY * scaleY_; }
  void draw();
  void present();
  void updateCursor();
};

}  // namespace platform
