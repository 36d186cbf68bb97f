#include "platform/render/GlLoad.h"

#ifdef __EMSCRIPTEN__
#include <epoxy/gl.h>

namespace sky::gl {
int load() { return epoxy_gl_version(); }
}  // namespace sky::gl

#else
#define SKY_GL_LOADER
#include <SDL2/SDL.h>

#include <cstdio>

#include "GlApi.h"

namespace sky::glfn {
#define SKY_GL_DEFINE(name, type) type name = nullptr;
SKY_GL_FUNCTIONS(SKY_GL_DEFINE)
#undef SKY_GL_DEFINE
}  // namespace sky::glfn

namespace sky::gl {

int load() {
  if (!SDL_GL_GetCurrentContext()) return 0;
#define SKY_GL_FETCH(name, type) glfn::name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));
  SKY_GL_FUNCTIONS(SKY_GL_FETCH)
#undef SKY_GL_FETCH
  if (!glfn::glGetString) return 0;
  // "4.5 (Core Profile) Mesa ..." and the like: a desktop context's version text starts with the number.
  const char* text = reinterpret_cast<const char*>(glfn::glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
  return major * 10 + minor;
}

}  // namespace sky::gl
#endif
