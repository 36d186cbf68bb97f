// The web build's stand-in for the desktop GL loader: WebGL 2 through the GL ES 3.0 headers, and the
// renderer's desktop shading-language sources turned into GLSL ES 3.00 as they are handed over, so one
// set of shader sources serves both targets.
#pragma once
#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

/// 33 on a WebGL 2 context (every GL 3.3 feature the renderer uses is in ES 3.0), else 0.
inline int epoxy_gl_version() {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v && (std::strstr(v, "ES 3") || std::strstr(v, "WebGL 2")) ? 33 : 0;
}

/// The shader source with its "#version 330 core" line replaced by the ES header and default precisions.
inline std::string skyGlslForWeb(const char* source) {
  static const char* desktop = "#version 330 core";
  static const char* es =
      "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;";
  std::string s(source);
  if (s.compare(0, std::strlen(desktop), desktop) == 0) s.replace(0, std::strlen(desktop), es);
  return s;
}

inline void skyShaderSourceForWeb(GLuint shader, GLsizei count, const GLchar* const* sources, const GLint* lengths) {
  std::vector<std::string> texts;
  std::vector<const GLchar*> pointers;
  for (GLsizei i = 0; i < count; ++i) {
    std::string one = lengths && lengths[i] >= 0 ? std::string(sources[i], static_cast<size_t>(lengths[i])) : sources[i];
    texts.push_back(i == 0 ? skyGlslForWeb(one.c_str()) : one);
  }
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  glShaderSource(shader, count, pointers.data(), nullptr);
}
#define glShaderSource skyShaderSourceForWeb
