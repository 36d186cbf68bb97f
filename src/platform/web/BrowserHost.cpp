#include "platform/web/BrowserHost.h"

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/window/SdlInput.h"

namespace sky {

namespace {
// The part of the canvas the game draws in (all of it on a phone held upright).
PlayArea gamePlayArea(Runtime& rt, Vector2 drawable) {
  Renderer* r = rt.service<Renderer>();
  return r ? r->playArea() : PlayArea{0, drawable};
}
}  // namespace

namespace {

constexpr const char* kCanvas = "#canvas";

BrowserHost* pageHost = nullptr;  // the host the page's own events reach

class CanvasSurface final : public RenderSurface {
 public:
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  void makeCurrent() override {
    if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
  }
  Vector2 drawableSize() const override {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  // The browser shows the canvas when the frame's callback returns.
  void present() override {}
  bool visible() const override { return true; }
  ~CanvasSurface() override {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

// Page events the game must hear at once, not at the next frame: a hidden page gets no frames at all.
EM_JS(void, listenToPage, (), {
  document.addEventListener('visibilitychange', function() {
    Module['_skyPageVisibility'](document.visibilityState === 'visible' ? 1 : 0);
  });
  window.addEventListener('pagehide', function() { Module['_skyPageLeaving'](); });
});

// Touch screens report their fingers; a pointer that is fine (a mouse) gets the desktop's mouse path.
EM_JS(int, pageTouchKind, (), {
  var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (!coarse) return 0;
  return /iPhone|iPad|iPod/.test(navigator.userAgent) ? 2 : 1;
});

// The page shows or hides its note of how to go on after the quit key.
EM_JS(void, tellPagePausedByQuit, (int paused), {
  if (Module['onPausedByQuit']) Module['onPausedByQuit'](!!paused);
});

void onAnimationFrame(void* host) { static_cast<BrowserHost*>(host)->animationFrame(emscripten_get_now()); }

}  // namespace

struct BrowserHost::Impl {
  CanvasSurface* surface = nullptr;  // installed in the runtime, so it outlives the renderer
  SdlInput input;
  std::function<void()> afterFrame;
  double last = 0;    // the browser's clock at the last animation frame
  double owedMs = 0;  // game time due but not yet run
  bool started = false;
  bool drawThisFrame = true;
};

BrowserHost::BrowserHost(HostOptions options) : Host(std::move(options)), impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw Error(std::string("Browser: video cannot start: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  // The renderer draws into its own frame buffer and copies it to the canvas: the canvas needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  auto surface = std::make_unique<CanvasSurface>();
  // Resizable with a style-given size: SDL then sizes the backing store to that size times the device
  // pixel ratio, now and at every resize and rotation.
  surface->window = SDL_CreateWindow("Skytoss", 0, 0, std::max(1, static_cast<int>(cssW)),
                                     std::max(1, static_cast<int>(cssH)),
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!surface->window) throw Error(std::string("Browser: the canvas cannot be opened: ") + SDL_GetError());
  surface->context = SDL_GL_CreateContext(surface->window);
  if (!surface->context) throw Error(std::string("Browser: no WebGL 2 on this page: ") + SDL_GetError());
  m.surface = surface.get();
  runtime().install<RenderSurface>(std::move(surface));  // installed first, so it goes after the renderer

  m.input.onWindowEvent([this](WindowEvent e) {
    switch (e) {
      case WindowEvent::FocusGained: notifyFocus(true); break;
      case WindowEvent::FocusLost: notifyFocus(false); break;
      // Hidden and shown come from the page's visibility at once (pageVisibility), not a frame later.
      default: break;
    }
  });
  m.input.setSizes(cssSize(), drawableSize(), gamePlayArea(runtime(), drawableSize()));
  input().setScreenSize(drawableSize());
  const int touch = pageTouchKind();
  input().setPlatform(touch == 2 ? RuntimePlatform::IPhone
                                 : touch == 1 ? RuntimePlatform::Android : RuntimePlatform::DesktopTestHost);
  addInputSource(&m.input);
  pageHost = this;
  listenToPage();
}

BrowserHost::~BrowserHost() {
  if (pageHost == this) pageHost = nullptr;
}

RenderSurface& BrowserHost::surface() { return *impl_->surface; }

Vector2 BrowserHost::drawableSize() const { return impl_->surface->drawableSize(); }

Vector2 BrowserHost::cssSize() const {
  double w = 0, h = 0;
  emscripten_get_element_css_size(kCanvas, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

int BrowserHost::frameRateGoal() const {
  Renderer* r = const_cast<BrowserHost*>(this)->runtime().service<Renderer>();
  const int asked = r ? r->targetFrameRate() : -1;
  return asked > 0 ? asked : 60;
}

void BrowserHost::start(std::function<void()> afterFrame) {
  impl_->afterFrame = std::move(afterFrame);
  // 0 frames a second: the browser's animation frames; no simulated infinite loop, so this returns.
  emscripten_set_main_loop_arg(onAnimationFrame, this, 0, 0);
}

void BrowserHost::animationFrame(double nowMs) {
  Impl& m = *impl_;
  if (paused_) return;
  // Game time runs in steady frames of the game's rate. A screen faster than that gets a frame on the
  // animation frames nearest the rate's beat; a slower one (a busy phone, a software renderer) gets as
  // many frames as are due, drawn once, so game time keeps its pace and its steps stay short.
  const int fps = frameRateGoal() > 0 ? frameRateGoal() : 60;
  const double step = 1000.0 / fps;
  if (!m.started) {
    m.started = true;
    m.owedMs = step;
  } else {
    m.owedMs += nowMs - m.last;
  }
  m.last = nowMs;
  int due = static_cast<int>((m.owedMs + step * 0.25) / step);
  if (due <= 0) return;
  // At most a third of a second of game time, the longest step of the platform's clock: further behind
  // (a long stall), the game slows down for a moment rather than running a burst.
  const int most = std::max(1, fps / 3);
  if (due > most) {
    due = most;
    m.owedMs = due * step;
  }
  m.owedMs -= due * step;

  // The canvas may have been resized by the page without a window resize (a style change).
  const Vector2 css = cssSize();
  int w = 0, h = 0;
  SDL_GetWindowSize(m.surface->window, &w, &h);
  if (std::lround(css.x) != w || std::lround(css.y) != h)
    SDL_SetWindowSize(m.surface->window, std::max(1L, std::lround(css.x)), std::max(1L, std::lround(css.y)));
  m.input.setSizes(css, drawableSize(), gamePlayArea(runtime(), drawableSize()));

  for (int i = 0; i < due; ++i) {
    m.drawThisFrame = i == due - 1;
    const double begin = emscripten_get_now();
    frame(static_cast<float>(step / 1000.0));
    ++frames_;
    const double cost = emscripten_get_now() - begin;
    lastCostMs_ = cost;
    costSumMs_ += cost;
    ++costFrames_;
    if (cost > worstCostMs_) worstCostMs_ = cost;
    if (m.afterFrame) m.afterFrame();
    // As the desktop program quits on Escape; the rest of this animation frame's game frames wait.
    if (input().keyPressed(Key::Escape)) {
      quitToPause();
      break;
    }
  }
  ++animationFrames_;
}

void BrowserHost::renderFrame() {
  if (impl_->drawThisFrame) Host::renderFrame();
}

void BrowserHost::pageVisibility(bool visible) {
  if (visible == !hidden_) return;
  hidden_ = !visible;
  if (!visible) {
    if (!paused_) pause();
    Log::info("Page hidden: the game is paused.");
  } else if (!pausedByQuit_) {
    resume();
    Log::info("Page shown: the game resumes.");
  }
}

void BrowserHost::pause() {
  runtime().makeCurrent();
  paused_ = true;
  notifyFocus(false);
  notifyPaused(true);
}

void BrowserHost::resume() {
  runtime().makeCurrent();
  paused_ = false;
  // The time away is not game time: the next frame is one ordinary frame long.
  impl_->started = false;
  notifyPaused(false);
  notifyFocus(true);
}

void BrowserHost::quitToPause() {
  if (pausedByQuit_) return;
  pausedByQuit_ = true;
  if (!paused_) pause();
  Log::info("Quit asked: the game is paused until a click, a tap or a key.");
  tellPagePausedByQuit(1);
}

void BrowserHost::resumeFromQuit() {
  if (!pausedByQuit_) return;
  pausedByQuit_ = false;
  tellPagePausedByQuit(0);
  if (!hidden_) {
    resume();
    Log::info("The game resumes.");
  }
}

void BrowserHost::pageLeaving() {
  if (quitting_) return;
  quitting_ = true;
  runtime().makeCurrent();
  notifyQuitting();
}

}  // namespace sky

extern "C" {
EMSCRIPTEN_KEEPALIVE void skyPageVisibility(int visible) {
  if (sky::pageHost) sky::pageHost->pageVisibility(visible != 0);
}
EMSCRIPTEN_KEEPALIVE void skyPageLeaving() {
  if (sky::pageHost) sky::pageHost->pageLeaving();
}
EMSCRIPTEN_KEEPALIVE void skyPageResume() {
  if (sky::pageHost) sky::pageHost->resumeFromQuit();
}
}
