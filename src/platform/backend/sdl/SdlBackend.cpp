#include "platform/backend/sdl/SdlBackend.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioEngine.h"
#include "platform/backend/sdl/SdlAudioDevice.h"
#include "platform/backend/sdl/SdlDeviceServices.h"
#include "platform/backend/sdl/SdlKeyMap.h"
#include "platform/backend/sdl/SdlX11.h"
#include "platform/core/AppLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/display/DamageRegion.h"
#include "platform/display/Renderer.h"
#include "platform/net/SoundFetcher.h"
#include "platform/system/DeviceServices.h"
#include "platform/system/System.h"

namespace platform {

SdlBackend::SdlBackend(SdlBackendOptions options)
    : ownRuntime_(Runtime::currentOrNull() ? nullptr : std::make_unique<Runtime>()),
      options_(std::move(options)) {
  AppLoop::instance().setClock(nullptr);
}

SdlBackend::~SdlBackend() {
  // The app ends first, while the window, the sound and the services are still there.
  if (stage_) {
    stage_->close();
    stage_->onShowPointer = nullptr;
    stage_->onFullScreen = nullptr;
    stage_->onCapturePointer = nullptr;
    stage_->onTextInputWanted = nullptr;
    stage_ = nullptr;
  }
  AppLoop::instance().setWakeHook(nullptr);
  SdlAudioDevice::close();
  DeviceServices::uninstall(services_.get());
  services_.reset();
  if (surface_) cairo_surface_destroy(surface_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  for (SDL_Cursor* c : {cursorArrow_, cursorHand_, cursorIbeam_})
    if (c) SDL_FreeCursor(c);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The last subsystem out (audio may still be running) shuts SDL down.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool SdlBackend::open() {
  // Keeping the screen awake is the app's decision (a system service), not SDL's default.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Touch arrives as finger events, which we turn into pointer events ourselves; SDL's own
  // mouse-from-touch copies would press everything twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, options_.title.c_str());
  // Everything is drawn by Cairo in memory; the window only shows the changed rectangles.
  // SDL's software renderer on the window's own surface does that with less start-up time
  // and far less memory than a GL one (which loads a driver and keeps copies on the GPU
  // side), so it is the default; SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still
  // choose otherwise.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start the display: ") + SDL_GetError();
    return false;
  }
  // Worker completions wake the event wait instead of waiting for the next frame.
  if (Uint32 wakeType = SDL_RegisterEvents(1); wakeType != static_cast<Uint32>(-1)) {
    AppLoop::instance().setWakeHook([wakeType] {
      SDL_Event ev{};
      ev.type = wakeType;
      SDL_PushEvent(&ev);
    });
  }

  videoStarted_ = true;
  // With no display SDL falls back to drivers that draw nowhere; a window nobody can see is
  // no window, unless such a driver was asked for by name (tests do).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && *asked)) {
    error_ = "cannot start the display: no X11 or Wayland display found";
    return false;
  }

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, options_.width), std::max(1, options_.height), flags);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, std::max(1, options_.minWidth),
                           std::max(1, options_.minHeight));
  // The X server tells when the window really changes size, also when SDL thinks not.
  SdlX11::watchWindowEvents();
  // No vsync: the loop paces frames itself, and a blocking present would delay the audio pumps.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error_ = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  if (!updateDrawableSize()) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  Log::info(std::string("window: ") + driver + " video, " + (info.name ? info.name : "?") +
            " renderer, " + std::to_string(drawableW_) + "x" + std::to_string(drawableH_) +
            " pixels");

  cursorArrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  cursorHand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  cursorIbeam_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
  // SDL starts with text input on; it is on only while an input field has the focus.
  SDL_StopTextInput();

  stage_ = make<Stage>(drawableW_, drawableH_);
  stage_->setFullScreenInternal(options_.fullScreen);
  installStageHooks();
  services_ = std::make_unique<SdlDeviceServices>(*stage_);
  DeviceServices::install(services_.get());
  // A wish made before the window existed.
  services_->setKeepAwake(System::keepAwake());
  // Without a sound device (it says why) the program still runs, silent.
  SdlAudioDevice::open(AudioEngine::instance().latencyFrames());
  // Sounds load from web addresses through the network service.
  SoundFetcher::install();
  nextFrame_ = AppLoop::instance().now() + AppLoop::kFrameMs;
  DisplayObject::requestRender();
  return true;
}

bool SdlBackend::updateDrawableSize() {
  int w = 0, h = 0, ww = 0, wh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  SDL_GetWindowSize(window_, &ww, &wh);
  w = std::max(1, w);
  h = std::max(1, h);
  scaleX_ = ww > 0 ? double(w) / ww : 1;
  scaleY_ = wh > 0 ? double(h) / wh : 1;
  // A full-screen request that no window manager carried out leaves SDL drawing for the
  // screen into a window of the old size: the stage takes the size the window has.
  if (int rw = 0, rh = 0; SdlX11::windowSize(window_, rw, rh)) {
    w = std::min(w, std::max(1, static_cast<int>(std::lround(rw * scaleX_))));
    h = std::min(h, std::max(1, static_cast<int>(std::lround(rh * scaleY_))));
  }
  if (texture_ && w == drawableW_ && h == drawableH_) return true;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (!tex || cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
    error_ = std::string("cannot make a ") + std::to_string(w) + "x" + std::to_string(h) +
             " drawing surface: " + (tex ? "out of memory" : SDL_GetError());
    if (tex) SDL_DestroyTexture(tex);
    cairo_surface_destroy(surf);
    return false;
  }
  if (texture_) SDL_DestroyTexture(texture_);
  if (surface_) cairo_surface_destroy(surface_);
  texture_ = tex;
  surface_ = surf;
  surfaceFresh_ = true;  // holds nothing yet: the next frame draws all of it
  drawableW_ = w;
  drawableH_ = h;
  return true;
}

void SdlBackend::installStageHooks() {
  stage_->onShowPointer = [](bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); };
  stage_->onFullScreen = [this](bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
      stage_->setFullScreenInternal(on);
    else
      Log::warn(std::string("full screen refused: ") + SDL_GetError());
  };
  stage_->onCapturePointer = [](bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); };
  stage_->onTextInputWanted = [](bool on) {
    if (on && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!on && SDL_IsTextInputActive()) SDL_StopTextInput();
  };
}

std::uint32_t SdlBackend::windowId() const {
  return window_ ? SDL_GetWindowID(window_) : 0;
}

void SdlBackend::run() {
  while (stage_ && !AppLoop::instance().quitRequested()) turn();
}

void SdlBackend::turn() {
  AppLoop& loop = AppLoop::instance();

  // 1. Backend events. Sleep until the next frame or timer is due unless work is waiting.
  double waitMs = std::min(nextFrame_, loop.nextDue()) - loop.now();
  if (loop.hasServicePumps()) waitMs = std::min(waitMs, kPumpIntervalMs);
  if (loop.hasPosted()) waitMs = 0;
  waitMs = std::clamp(waitMs, 0.0, AppLoop::kFrameMs);
  SDL_Event ev;
  bool got = waitMs > 0 ? SDL_WaitEventTimeout(&ev, static_cast<int>(std::ceil(waitMs))) != 0
                        : SDL_PollEvent(&ev) != 0;
  while (got && !loop.quitRequested()) {
    handle(ev);
    got = SDL_PollEvent(&ev) != 0;
  }
  if (loop.quitRequested()) return;

  // 2–4. Timers, worker completions, service pumps.
  loop.runServices();

  // 5–6. The frame: tick, audio pumps, then draw what changed.
  double now = loop.now();
  if (now >= nextFrame_) {
    nextFrame_ += AppLoop::kFrameMs;
    // After a long stall start the rhythm again instead of running the missed frames in a burst.
    if (nextFrame_ <= now) nextFrame_ = now + AppLoop::kFrameMs;
    loop.runFrame();
    if (DisplayObject::renderNeeded())
      draw();
    else if (presentNeeded_)
      present();
  }
  updateCursor();
}

void SdlBackend::setModifiers(std::uint16_t mod) {
  stage_->setModifiers((mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0);
}

void SdlBackend::handle(const SDL_Event& ev) {
  Stage& st = *stage_;
  switch (ev.type) {
    case SDL_QUIT:
      AppLoop::instance().requestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.windowID == SDL_GetWindowID(window_)) handleWindowEvent(ev.window);
      break;
    case SDL_SYSWMEVENT:
      if (SdlX11::sizeChanged(ev, window_)) followWindowSize();
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
      setModifiers(SDL_GetModState());
      st.pointerMove(toStageX(ev.motion.x), toStageY(ev.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // One pointer button, as on a touch screen: the others are not the system's.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      setModifiers(SDL_GetModState());
      if (ev.type == SDL_MOUSEBUTTONDOWN)
        st.pointerDown(toStageX(ev.button.x), toStageY(ev.button.y));
      else
        st.pointerUp(toStageX(ev.button.x), toStageY(ev.button.y));
      break;
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
      double notches = ev.wheel.preciseY;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // Touchpads send fractions of a notch; they add up to whole lines.
      wheelRemainder_ += notches * kLinesPerNotch;
      int lines = static_cast<int>(wheelRemainder_);
      wheelRemainder_ -= lines;
      if (lines == 0) break;
      setModifiers(SDL_GetModState());
      st.wheel(st.stageMouseX(), st.stageMouseY(), lines);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = ev.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) break;  // SDL's touch copy of a mouse event
      if (ev.type == SDL_FINGERDOWN && !fingerDown_) {
        fingerDown_ = true;
        fingerTouch_ = f.touchId;
        finger_ = f.fingerId;
      } else if (!fingerDown_ || f.touchId != fingerTouch_ || f.fingerId != finger_) {
        break;
      }
      // Finger positions are fractions of the window.
      double x = f.x * drawableW_, y = f.y * drawableH_;
      if (ev.type == SDL_FINGERDOWN) {
        st.pointerMove(x, y);
        st.pointerDown(x, y);
      } else if (ev.type == SDL_FINGERMOTION) {
        st.pointerMove(x, y);
      } else {
        fingerDown_ = false;
        st.pointerUp(x, y);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      unsigned code = SdlKeyMap::keyCode(ev.key.keysym.sym, ev.key.keysym.scancode);
      if (!code) break;
      unsigned ch = SdlKeyMap::charCode(ev.key.keysym.sym, ev.key.keysym.mod);
      setModifiers(ev.key.keysym.mod);
      if (ev.type == SDL_KEYDOWN)
        st.keyDown(code, ch, ev.key.repeat != 0);
      else
        st.keyUp(code, ch);
      break;
    }
    case SDL_TEXTINPUT:
      st.textInput(ev.text.text);
      break;
    default:
      break;
  }
}

void SdlBackend::handleWindowEvent(const SDL_WindowEvent& ev) {
  switch (ev.event) {
    case SDL_WINDOWEVENT_CLOSE:
      AppLoop::instance().requestQuit();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      followWindowSize();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      presentNeeded_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      stage_->deactivate();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      stage_->activate();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      // While a button is held the pointer is captured and still ours.
      if (!stage_->mouseButtonDown()) stage_->pointerLeave();
      break;
    default:
      break;
  }
}

void SdlBackend::followWindowSize() {
  if (!updateDrawableSize()) {
    Log::error(error_);
    AppLoop::instance().requestQuit();
    return;
  }
  // The new texture holds nothing yet, so the next frame draws even if the stage did not
  // change size in pixels.
  DisplayObject::requestRender();
  presentNeeded_ = true;
  stage_->setSize(drawableW_, drawableH_);
}

void SdlBackend::draw() {
  DamageRegion region;
  region.setBounds(drawableW_, drawableH_);
  if (surfaceFresh_) {
    region.addAll();
    surfaceFresh_ = false;
  } else {
    Renderer::collectDamage(*stage_, region);
  }
  DisplayObject::clearRenderNeeded();
  if (region.empty()) {
    if (presentNeeded_) present();
    return;
  }
  cairo_t* cr = cairo_create(surface_);
  Renderer::renderDamaged(*stage_, cr, region);
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  // Only what was drawn goes to the texture. Cairo's ARGB32 is a native-endian 32-bit word
  // per pixel, which is SDL's ARGB8888.
  const unsigned char* pixels = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (const DamageRegion::Box& b : region.boxes()) {
    SDL_Rect r{b.x0, b.y0, b.width(), b.height()};
    SDL_UpdateTexture(texture_, &r, pixels + std::size_t(b.y0) * stride + std::size_t(b.x0) * 4,
                      stride);
  }
  ++framesDrawn_;
  present();
}

void SdlBackend::present() {
  presentNeeded_ = false;
  SDL_RenderClear(renderer_);
  // At the top left, pixel for pixel: SDL's output can be larger than the window (see
  // updateDrawableSize).
  const SDL_Rect to{0, 0, drawableW_, drawableH_};
  SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  SDL_RenderPresent(renderer_);
}

void SdlBackend::updateCursor() {
  std::string shape = stage_->cursorShape();
  if (shape == cursorShape_) return;
  cursorShape_ = shape;
  SDL_Cursor* c = shape == "hand" ? cursorHand_ : shape == "ibeam" ? cursorIbeam_ : cursorArrow_;
  if (c) SDL_SetCursor(c);
}

}  // namespace platform
