#include "platform/window/WindowHost.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"

namespace sky {

namespace {

class WindowSurface final : public RenderSurface {
 public:
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool hidden = false;
  void makeCurrent() override {
    if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
  }
  Vector2 drawableSize() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  void present() override { SDL_GL_SwapWindow(window); }
  bool visible() const override { return !hidden; }
  ~WindowSurface() override {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

// Video and the GL library stay loaded for the life of the process after the first window: reloading the
// driver per window is slow, and an unloaded driver leaves leak reports that cannot be traced to it.
void keepGlLoaded() {
  static const bool loaded = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)loaded;
}

}  // namespace

// Pumps the window's events into a state of its own, so only window events (close) have an effect.
struct DetachedInput : InputSource {
  explicit DetachedInput(SdlInput& in) : input(in) {}
  void pump(InputState&) override {
    scratch.beginFrame();
    input.pump(scratch);
  }
  SdlInput& input;
  InputState scratch;
};

struct WindowHost::Impl {
  WindowOptions options;
  WindowSurface* surface = nullptr;  // installed in the runtime, so it outlives the renderer installed after it
  SdlInput input;
  DetachedInput detached{input};
  std::chrono::steady_clock::time_point last, nextDue;
  bool started = false;
};

WindowHost::WindowHost(HostOptions options, WindowOptions window)
    : Host(std::move(options)), impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.options = window;
  // Without this a finger also arrives as a mouse, and a mouse as a finger; both are filtered anyway.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw Error(std::string("Window: video cannot start: ") + SDL_GetError());
  keepGlLoaded();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (window.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (window.offscreen) flags |= SDL_WINDOW_HIDDEN;
  auto surface = std::make_unique<WindowSurface>();
  surface->hidden = window.offscreen;
  surface->window = SDL_CreateWindow(window.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window.width,
                                     window.height, flags);
  if (!surface->window)
    throw Error("Window: cannot open a " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                " window: " + SDL_GetError());
  surface->context = SDL_GL_CreateContext(surface->window);
  if (!surface->context) throw Error(std::string("Window: no GL 3.3 core context: ") + SDL_GetError());
  m.surface = surface.get();
  runtime().install<RenderSurface>(std::move(surface));  // installed first, so it goes after the renderer
  // Adaptive vsync where the driver has it, else plain vsync.
  if (window.vsync && !window.offscreen && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!window.vsync || window.offscreen) SDL_GL_SetSwapInterval(0);

  m.input.onWindowEvent([this](WindowEvent e) { handle(e); });
  m.input.setSizes(windowSize(), drawableSize());
  input().setScreenSize(drawableSize());
  input().setPlatform(RuntimePlatform::DesktopTestHost);
  if (window.liveInput) addInputSource(&m.input);
  else addInputSource(&m.detached);
}

// The window itself goes with the host's services, after the renderer that was installed later.
WindowHost::~WindowHost() = default;

RenderSurface& WindowHost::surface() { return *impl_->surface; }

Vector2 WindowHost::drawableSize() const { return impl_->surface->drawableSize(); }

Vector2 WindowHost::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->surface->window, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

int WindowHost::frameRateGoal() const {
  Renderer* r = const_cast<WindowHost*>(this)->runtime().service<Renderer>();
  int asked = r ? r->targetFrameRate() : -1;
  return asked > 0 ? asked : impl_->options.defaultFrameRate;
}

void WindowHost::handle(WindowEvent e) {
  if (!impl_->options.liveInput && e != WindowEvent::CloseRequested && e != WindowEvent::Resized) return;
  switch (e) {
    case WindowEvent::FocusGained: notifyFocus(true); break;
    case WindowEvent::FocusLost: notifyFocus(false); break;
    case WindowEvent::Minimized:
    case WindowEvent::Hidden:
      if (!paused_) {
        paused_ = true;
        notifyPaused(true);
      }
      break;
    case WindowEvent::Restored:
    case WindowEvent::Shown:
      if (paused_) {
        paused_ = false;
        notifyPaused(false);
      }
      break;
    case WindowEvent::CloseRequested:
      if (!quitting_) {
        quitting_ = true;
        notifyQuitting();
      }
      running_ = false;
      break;
    case WindowEvent::Resized: impl_->input.setSizes(windowSize(), drawableSize()); break;
  }
}

void WindowHost::step(int frames) {
  for (int i = 0; i < frames; ++i) stepOnce();
}

void WindowHost::stepOnce() {
  using clock = std::chrono::steady_clock;
  Impl& m = *impl_;
  m.input.setSizes(windowSize(), drawableSize());
  auto now = clock::now();
  float dt = options().frameTime;
  if (!m.options.offscreen && m.started) dt = std::chrono::duration<float>(now - m.last).count();
  m.started = true;
  m.last = now;
  frame(dt);
  if (m.options.offscreen) return;
  // The frame limiter: vsync may run faster than the game asks (high refresh screens, or no vsync at all).
  int fps = paused_ ? 10 : frameRateGoal();
  if (fps <= 0) return;
  auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
  m.nextDue = m.nextDue + period;
  auto after = clock::now();
  if (m.nextDue < after - period) m.nextDue = after;  // fell far behind: do not rush to catch up
  if (m.nextDue > after) std::this_thread::sleep_until(m.nextDue);
}

int64_t WindowHost::run(int64_t maxFrames) {
  int64_t frames = 0;
  running_ = true;
  impl_->nextDue = std::chrono::steady_clock::now();
  while (running_ && (maxFrames < 0 || frames < maxFrames)) {
    step();
    ++frames;
  }
  return frames;
}

}  // namespace sky
