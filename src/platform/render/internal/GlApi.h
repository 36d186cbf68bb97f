// The GL functions the renderer calls. On the desktop they are fetched from the driver when a context is
// made (gl::load in GlLoad.h), so a start that opens no window loads and binds no GL library. The web
// build takes WebGL 2 through its own header.
#pragma once

#ifdef __EMSCRIPTEN__
#include <epoxy/gl.h>
#else
#include <GL/glcorearb.h>

#include "platform/render/GlFunctions.h"

namespace sky::glfn {
#define SKY_GL_DECLARE(name, type) extern type name;
SKY_GL_FUNCTIONS(SKY_GL_DECLARE)
#undef SKY_GL_DECLARE
}  // namespace sky::glfn

// Calls read as plain GL: glClear(...) calls the fetched pointer. The loader itself is built without.
#ifndef SKY_GL_LOADER
#include "platform/render/GlNames.h"
#endif
#endif
