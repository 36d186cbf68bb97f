// The GL functions the editor calls: the pointers the renderer's loader fetched (sky::gl::load).
#pragma once

#include <GL/glcorearb.h>

#include "platform/render/GlFunctions.h"
#include "platform/render/GlLoad.h"

namespace sky::glfn {
#define SKY_GL_DECLARE(name, type) extern type name;
SKY_GL_FUNCTIONS(SKY_GL_DECLARE)
#undef SKY_GL_DECLARE
}  // namespace sky::glfn

#include "platform/render/GlNames.h"
