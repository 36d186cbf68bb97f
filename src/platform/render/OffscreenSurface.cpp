// A hidden SDL window with a GL 3.3 core context: with SDL_VIDEODRIVER=offscreen it needs no display.
#include <SDL2/SDL.h>

#include "platform/core/Errors.h"
#include "platform/render/RenderSurface.h"

namespace sky {

namespace {

// Video and the GL library stay loaded for the life of the process once a surface has been made: loading
// the GL driver again for every surface is slow, and an unloaded driver leaves leak reports that cannot be
// traced to it.
void keepGlLoaded() {
  static const bool loaded = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)loaded;
}

class OffscreenSurface final : public RenderSurface {
 public:
  OffscreenSurface(int width, int height) : width_(width), height_(height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      throw Error(std::string("Offscreen surface: video cannot start: ") + SDL_GetError());
    keepGlLoaded();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("skytoss offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) fail("window");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) fail("GL 3.3 core context");
    SDL_GL_SetSwapInterval(0);
  }
  ~OffscreenSurface() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void makeCurrent() override {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }
  Vector2 drawableSize() const override { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  void present() override { SDL_GL_SwapWindow(window_); }
  bool visible() const override { return false; }

 private:
  [[noreturn]] void fail(const char* what) {
    std::string msg = std::string("Offscreen surface: no ") + what + ": " + SDL_GetError();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    context_ = nullptr;
    window_ = nullptr;
    throw Error(msg);
  }
  int width_, height_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace

std::unique_ptr<RenderSurface> createOffscreenSurface(int width, int height) {
  return std::make_unique<OffscreenSurface>(width, height);
}

}  // namespace sky
