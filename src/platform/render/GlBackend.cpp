// The OpenGL 3.3 core backend: draws into its own framebuffer, then shows it on the surface.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "FontInternal.h"
#include "GlApi.h"
#include "platform/render/GlLoad.h"
#include "platform/render/ParticleEmitter.h"
#include "RenderBackend.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/WorldText.h"

namespace sky {

namespace {

using render::Mat4;

// Light and fog are worked out per vertex: on a software rasterizer every per-pixel instruction is paid
// for about two million times a frame. Diffuse light interpolates well over our smooth low-poly meshes,
// and the view depth is linear in position, so interpolating it gives the same fog as working it per pixel.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iN0;
layout(location = 8) in vec4 iN1;
layout(location = 9) in vec4 iN2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProj;
uniform bool uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uFog;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uCamPos;
uniform vec3 uCamFwd;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
  vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
  vec4 c = iColor;
  if (uLit) {
    vec3 n = normalize(mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal);
    c.rgb *= uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
  }
  vColor = c;
  vUv = aUv;
  vFog = uFog ? (uFogEnd - dot(w.xyz - uCamPos, uCamFwd)) / max(uFogEnd - uFogStart, 0.0001) : 1.0;
  gl_Position = uViewProj * w;
}
)";

// Shared by meshes and sprites: texture times colour, then fog (1 = none), clamped here, not per vertex,
// so a triangle that crosses the fog's ends still fades linearly. `uCoverage` reads a one-channel texture
// as white with that alpha where the GPU has no swizzle for it (the web).
const char* kShadeFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform bool uCoverage;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  if (uCoverage) t = vec4(1.0, 1.0, 1.0, t.r);
  vec4 c = t * vColor;
  c.rgb = mix(uFogColor, c.rgb, clamp(vFog, 0.0, 1.0));
  fragColor = c;
}
)";

// Positions come already in world space, or in canvas units for the overlay, so there is no model
// matrix. vFog falls from 1 at the fog's start to 0 at its end: with 10 and 50, a point 30 ahead
// gets 0.5.
const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform bool uFog;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uCamPos;
uniform vec3 uCamFwd;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
  vUv = aUv;
  vColor = aColor;
  vFog = uFog ? (uFogEnd - dot(aPos - uCamPos, uCamFwd)) / max(uFogEnd - uFogStart, 0.0001) : 1.0;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The gradient sky: a grid of cells over the screen at the far plane, its colour worked out at the grid's
// corners and interpolated. Cells are small enough that the bend at the horizon moves no colour by more
// than about one step of 255.
constexpr int kSkyColumns = 8, kSkyRows = 32;

// Follows "#version" and the grid's kColumns and kRows, which the backend puts in front.
const char* kSkyGradientVs = R"(
uniform vec3 uFwd;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uTanHalf;
uniform float uAspect;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
out vec4 vColor;
void main() {
  const ivec2 corners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  int cell = gl_VertexID / 6;
  ivec2 at = ivec2(cell % kColumns, cell / kColumns) + corners[gl_VertexID % 6];
  vec2 p = vec2(at) / vec2(kColumns, kRows) * 2.0 - 1.0;
  vec3 d = normalize(uFwd + p.x * uTanHalf * uAspect * uRight + p.y * uTanHalf * uUp);
  vColor = d.y >= 0.0 ? mix(uHorizon, uTop, d.y) : mix(uHorizon, uBottom, -d.y);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyGradientFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The textured sky needs its direction per pixel (the panorama's seam and poles do not interpolate).
const char* kSkyTextureVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns each pixel's direction into longitude and latitude: looking along +z reads the middle of
// the image, straight up its top edge. Level 0 is named outright because the longitude jumps at
// the seam, where a level chosen from neighbouring pixels would be far too coarse. The clamp keeps
// rounding from pushing asin out of its domain.
const char* kSkyTextureFs = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uFwd;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uTanHalf;
uniform float uAspect;
uniform sampler2D uTex;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
  vec3 d = normalize(uFwd + vNdc.x * uTanHalf * uAspect * uRight + vNdc.y * uTanHalf * uUp);
  vec2 uv = vec2(atan(d.x, d.z) / 6.2831853 + 0.5, asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5);
  fragColor = textureLod(uTex, uv, 0.0) * uTint;
}
)";

// Shows our frame buffer in the window: a whole-screen triangle that copies texel for texel.
const char* kCopyVs = R"(#version 330 core
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// texelFetch takes whole pixel positions and does no filtering, so the viewport must have the same
// size as the texture, as showInWindow sets it.
const char* kCopyFs = R"(#version 330 core
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texelFetch(uTex, ivec2(gl_FragCoord.xy), 0); }
)";

// The caller owns the returned shader. On failure it is deleted here, and the driver's log travels
// in the Error.
GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw Error(std::string("Renderer: a shader does not compile: ") + log);
  }
  return s;
}

// The shaders can be deleted straight after linking: GL keeps them as long as the program they are
// attached to, so only the program is left to manage.
GLuint link(const char* vs, const char* fs) {
  GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw Error(std::string("Renderer: a shader program does not link: ") + log);
  }
  return p;
}

/// Uniform locations of the shading programs.
struct ShadeProgram {
  GLuint id = 0;
  GLint viewProj, tex, coverage, lit, lightDir, lightColor, ambient, fog, fogColor, fogStart, fogEnd, camPos, camFwd;
  // Both shading programs use the same fragment shader. The sprite vertex shader has no light
  // uniforms, so those locations are -1 and setting them does nothing; useShade can therefore
  // treat both programs alike.
  void init(const char* vs) {
    id = link(vs, kShadeFs);
    auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
    viewProj = u("uViewProj");
    tex = u("uTex");
    coverage = u("uCoverage");
    lit = u("uLit");
    lightDir = u("uLightDir");
    lightColor = u("uLightColor");
    ambient = u("uAmbient");
    fog = u("uFog");
    fogColor = u("uFogColor");
    fogStart = u("uFogStart");
    fogEnd = u("uFogEnd");
    camPos = u("uCamPos");
    camFwd = u("uCamFwd");
  }
};

/// Uniform locations of the two sky programs (a location a program lacks is -1, which GL ignores).
struct SkyProgram {
  GLuint id = 0;
  GLint fwd, right, up, tanHalf, aspect, top, horizon, bottom, tex, tint;
  void init(const char* vs, const char* fs) {
    id = link(vs, fs);
    auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
    fwd = u("uFwd");
    right = u("uRight");
    up = u("uUp");
    tanHalf = u("uTanHalf");
    aspect = u("uAspect");
    top = u("uTop");
    horizon = u("uHorizon");
    bottom = u("uBottom");
    tex = u("uTex");
    tint = u("uTint");
  }
};

// The GPU copy of one MeshData. The weak pointer lets the cache notice a dead mesh without keeping
// it alive. Nothing frees the GL names by itself: release() must be called before an entry is
// dropped.
struct GpuMesh {
  std::weak_ptr<const MeshData> source;
  GLuint vao = 0, vbo = 0, ibo = 0;
  // Indices left after faulty triangles are dropped; a mesh with 0 is neither tested for
  // visibility nor drawn.
  GLsizei count = 0;
  Vector3 boundsCenter;  ///< a sphere around every vertex, in the mesh's own space
  float boundsRadius = 0;
};

/// The six planes of a camera's view volume, normals inwards, from its view-projection matrix.
class Frustum {
 public:
  // A point is in view when each of x, y and z lies between -w and w, so each plane is the
  // matrix's w row plus or minus one other row. Dividing by the normal's length turns the plane
  // equation into a distance that can be compared with a radius.
  explicit Frustum(const Mat4& viewProj) {
    for (int axis = 0; axis < 3; ++axis)
      for (int side = 0; side < 2; ++side) {
        float* p = planes_[axis * 2 + side];
        const float sign = side ? -1.0f : 1.0f;
        for (int c = 0; c < 4; ++c) p[c] = viewProj.at(3, c) + sign * viewProj.at(axis, c);
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0)
          for (int c = 0; c < 4; ++c) p[c] /= len;
      }
  }
  /// Whether a sphere lies wholly outside: then none of it can reach a pixel.
  bool excludes(const Vector3& centre, float radius) const {
    // With radius 2, a centre 3 behind a plane is outside and one 1 behind is not. One such plane
    // is enough.
    for (const auto& p : planes_)
      if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return true;
    // A sphere near an edge of the volume may get here though it is outside; that costs a needless
    // draw but loses nothing visible.
    return false;
  }

 private:
  float planes_[6][4];
};

// `version` is the one last uploaded; textureFor sends the pixels again when the texture's own
// version differs.
struct GpuTexture {
  std::weak_ptr<Texture> source;
  GLuint id = 0;
  uint64_t version = 0;
};

// Nine floats without gaps, 36 bytes: position at byte 0, uv at 12, colour at 20. The attribute
// pointers set in the constructor depend on this order.
struct SpriteVertex {
  float x, y, z, u, v, r, g, b, a;
};

// 16 floats of model matrix, 12 for the three normal columns and 4 of colour. They reach the mesh
// shader as eight vec4 attributes, locations 3 to 10.
constexpr int kInstanceFloats = 32;

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5, which is 128. Clamping first keeps the cast
// within a byte.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Owns all the GL objects. Only the constructor makes the surface's context current, so it must
// still be current when draw(), read() or the destructor runs.
class GlBackend final : public RenderBackend {
 public:
  explicit GlBackend(RenderSurface& surface) : surface_(surface) {
    surface_.makeCurrent();
    if (gl::load() < 33) throw Error("Renderer: OpenGL 3.3 is not available on this surface.");
    mesh_.init(kMeshVs);
    sprite_.init(kSpriteVs);
    // GLSL wants "#version" first, so the grid's size is put between it and the shader's body.
    // drawSkyMaterial takes its vertex count from the same constants, which keeps the two in step.
    const std::string gradientVs = "#version 330 core\nconst int kColumns = " + std::to_string(kSkyColumns) +
                                   ";\nconst int kRows = " + std::to_string(kSkyRows) + ";\n" + kSkyGradientVs;
    skyGradient_.init(gradientVs.c_str(), kSkyGradientFs);
    skyTexture_.init(kSkyTextureVs, kSkyTextureFs);
    copy_ = link(kCopyVs, kCopyFs);
    copyTex_ = glGetUniformLocation(copy_, "uTex");
    // A core context draws nothing without a vertex array bound, even when the shader makes its
    // corners from gl_VertexID alone. This one has no attributes and serves those draws.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    // The vertex array remembers which buffer was bound when each pointer was set, so the buffer
    // comes first. Later draws only refill it.
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    // White times a colour is that colour, so surfaces and lines without a texture can use the
    // same shaders as textured ones.
    white_ = makeTexture(1, 1, white, false, false, false);
    dot_ = makeDotTexture();
  }

  // GL ignores the name 0 when deleting, so things that were never made, such as the font texture
  // when no text was drawn, need no test.
  ~GlBackend() override {
    for (auto& [k, m] : meshes_) release(m);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& [k, t] : overlayTextures_) glDeleteTextures(1, &t.second);
    GLuint tex[] = {white_, dot_, font_, colorTex_};
    glDeleteTextures(4, tex);
    glDeleteRenderbuffers(1, &depthRb_);
    glDeleteFramebuffers(1, &fbo_);
    GLuint buffers[] = {instanceVbo_, spriteVbo_};
    glDeleteBuffers(2, buffers);
    GLuint vaos[] = {emptyVao_, spriteVao_};
    glDeleteVertexArrays(2, vaos);
    glDeleteProgram(mesh_.id);
    glDeleteProgram(sprite_.id);
    glDeleteProgram(skyGradient_.id);
    glDeleteProgram(skyTexture_.id);
    glDeleteProgram(copy_);
  }

  void draw(const render::FrameData& f, RenderStats& stats) override {
    // Borrowed for this call: the drawing methods count through it, so they must not run outside
    // draw().
    stats_ = &stats;
    // A frame buffer with a side of 0 is incomplete, so an empty drawable still gets one pixel
    // each way.
    width_ = std::max(1, static_cast<int>(f.drawable.x));
    height_ = std::max(1, static_cast<int>(f.drawable.y));
    ensureFramebuffer();
    purgeCaches();
    // Cuts the play area to the drawable: at 800 pixels wide, a start of 700 with a width of 300
    // leaves 100.
    playX_ = std::clamp(f.playX, 0, width_ - 1);
    playWidth_ = std::clamp(f.playWidth, 1, width_ - playX_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    // glClear obeys the scissor box and the write masks, so whatever the last frame left set is
    // undone before the first clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (f.cameras.empty() || playWidth_ < width_) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The cameras draw over the whole width from a viewport centred on the play area (it may overhang
    // the drawable by a column); the overlay stays in the play area, its clip rectangles narrower still.
    glViewport(f.sceneX, 0, std::max(1, f.sceneWidth), height_);
    glEnable(GL_SCISSOR_TEST);
    // A clear ignores the viewport but obeys the scissor, so a camera clears the whole drawable
    // even where the scene's viewport is narrower.
    glScissor(0, 0, width_, height_);
    for (const auto& cam : f.cameras) drawCamera(f, cam);
    glViewport(playX_, 0, playWidth_, height_);
    glScissor(playX_, 0, playWidth_, height_);
    if (f.overlay) drawOverlay(*f.overlay);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A hidden surface is spared the copy but still presented; read() takes its pixels from our
    // own frame buffer either way.
    if (surface_.visible()) showInWindow();
    surface_.present();
    stats_ = nullptr;
  }

  // The picture of the last draw(), with rows from the bottom as glReadPixels delivers them, or an
  // empty image before the first draw.
  RenderImage read() const override {
    RenderImage img;
    if (!fbo_) return img;
    img.width = width_;
    img.height = height_;
    img.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return img;
  }

 private:
  // A draw rather than a frame buffer blit: software drivers build their blit on first use, which
  // delayed the first frame by tens of milliseconds, and the draw reuses state they already have.
  void showInWindow() {
    glViewport(0, 0, width_, height_);
    // The overlay and the cameras leave blending, culling or depth testing on, which could mix or
    // drop parts of the copy.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(copy_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glUniform1i(copyTex_, 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Left bound, the texture would still be read while the next frame draws into it.
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // --- resources -------------------------------------------------------------------------------------
  void ensureFramebuffer() {
    // The GL names are made once and kept; only a change of size gives them new storage.
    if (fbo_ && fbWidth_ == width_ && fbHeight_ == height_) return;
    if (!fbo_) {
      glGenFramebuffers(1, &fbo_);
      glGenTextures(1, &colorTex_);
      glGenRenderbuffers(1, &depthRb_);
    }
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has no mipmaps, while GL's default filter expects them; without this line it
    // would count as incomplete and could not be read.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw Error("Renderer: the frame buffer of " + std::to_string(width_) + "x" + std::to_string(height_) +
                  " is incomplete.");
    // Noted only after the completeness test, so a size that failed is tried again on the next
    // frame.
    fbWidth_ = width_;
    fbHeight_ = height_;
  }

  GLuint makeTexture(int w, int h, const uint8_t* rgba, bool smooth, bool flipRows, bool repeat) {
    GLuint id;
    glGenTextures(1, &id);
    upload(id, w, h, rgba, smooth, flipRows, repeat);
    return id;
  }

  // Our images run from the top row; GL's from the bottom, so (0, 0) in uv is the image's bottom-left.
  // One channel is coverage: it samples as white with that alpha (through a swizzle on the desktop, through
  // the shader's `uCoverage` on the web). `whiteRgba` sends it as the white RGBA image instead.
  void upload(GLuint id, int w, int h, const uint8_t* rgba, bool smooth, bool flipRows, bool repeat,
              int channels = 4, bool whiteRgba = false) {
    // Holds the converted rows. `rgba` may point into it, so it must live until glTexImage2D has
    // copied the pixels.
    std::vector<uint8_t> flipped;
    if (channels == 1 && whiteRgba) {
      // Starting from 255 everywhere leaves only alpha to write. The rows are turned in the same
      // pass, so flipRows is cleared afterwards to avoid turning them back.
      flipped.assign(static_cast<size_t>(w) * h * 4, 255);
      for (int y = 0; y < h; ++y) {
        const uint8_t* src = rgba + static_cast<size_t>(flipRows ? h - 1 - y : y) * w;
        uint8_t* dst = &flipped[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) dst[x * 4 + 3] = src[x];
      }
      rgba = flipped.data();
      channels = 4;
      flipRows = false;
    }
    const size_t rowBytes = static_cast<size_t>(w) * (channels == 1 ? 1 : 4);
    if (flipRows) {
      flipped.resize(rowBytes * h);
      for (int y = 0; y < h; ++y) std::memcpy(&flipped[y * rowBytes], rgba + (h - 1 - y) * rowBytes, rowBytes);
      rgba = flipped.data();
    }
    glBindTexture(GL_TEXTURE_2D, id);
    // By default GL takes rows to start at multiples of 4 bytes; a one-channel image 5 pixels wide
    // has rows of 5 bytes and would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    if (channels == 1)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, rgba);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
#else
    // Coverage stays one byte a pixel on the GPU too (a quarter of the driver's copy of the UI's atlases).
    static const GLint kCoverage[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    // Colour images set their swizzle too, because it stays with the texture: one that held
    // coverage before would otherwise go on reading its red channel as alpha.
    static const GLint kColour[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (channels == 1)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, rgba);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, channels == 1 ? kCoverage : kColour);
#endif
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Only smooth, repeating textures get mipmaps. The others must use a filter that asks for
    // none, or they would be incomplete.
    if (smooth && repeat) {
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  }

  GLuint makeDotTexture() {
    const int n = 32;
    std::vector<uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // Pixel centres are mapped to the range -1 to 1, so the first column lies at -0.96875 and
        // the dot is symmetric.
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        // Doubling the falloff keeps the dot solid out to half its radius and fades it from there:
        // at distance 0.75, a is 0.25 and the alpha is one half.
        px[(y * n + x) * 4 + 3] = toByte(std::min(1.0f, a * 2.0f));
      }
    return makeTexture(n, n, px.data(), true, false, false);
  }

  GLuint textureFor(const std::shared_ptr<Texture>& tex) {
    if (!tex) return white_;
    auto& e = textures_[tex->id()];
    if (!e.id) glGenTextures(1, &e.id);
    // A new entry holds version 0, so the first upload depends on the texture's version being
    // something else. Later changes to the pixels show only once that version changes.
    if (e.version != tex->version()) {
      upload(e.id, tex->width(), tex->height(), tex->pixels().data(), tex->smooth, true, true);
      e.version = tex->version();
      e.source = tex;
    }
    return e.id;
  }

  // Uploaded on first use and kept for the backend's life. The rows are not turned here, unlike
  // those of other images; drawTexts makes up for it in its uvs.
  GLuint fontTexture() {
    if (!font_) {
      const GlyphAtlas& atlas = render::worldTextAtlas();
      glGenTextures(1, &font_);
      // Text in the world is sampled scaled and at an angle, where the driver filters one channel with
      // other rounding than four: it stays white RGBA, so its pictures stay the same.
      upload(font_, atlas.width(), atlas.height(), atlas.alpha().data(), true, false, false, 1, true);
    }
    return font_;
  }

  const GpuMesh& meshFor(const std::shared_ptr<const MeshData>& m) {
    auto it = meshes_.find(m.get());
    // The address alone proves nothing, as a new mesh can be placed where a freed one was. The
    // entry counts only if its weak pointer still leads to this very mesh.
    if (it != meshes_.end() && it->second.source.lock() == m) return it->second;
    if (it != meshes_.end()) release(it->second);
    GpuMesh g;
    g.source = m;
    const size_t n = m->positions.size();
    // Eight floats per vertex: position, normal, uv. Where the mesh has fewer normals or uvs than
    // positions, the rest stay 0.
    std::vector<float> v(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
      float* p = &v[i * 8];
      p[0] = m->positions[i].x;
      p[1] = m->positions[i].y;
      p[2] = m->positions[i].z;
      if (i < m->normals.size()) {
        p[3] = m->normals[i].x;
        p[4] = m->normals[i].y;
        p[5] = m->normals[i].z;
      }
      if (i < m->uvs.size()) {
        p[6] = m->uvs[i].x;
        p[7] = m->uvs[i].y;
      }
    }
    // Indices that point past the vertices would read outside the buffer: drop those triangles.
    std::vector<uint32_t> idx;
    idx.reserve(m->indices.size());
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
      if (m->indices[i] < n && m->indices[i + 1] < n && m->indices[i + 2] < n)
        idx.insert(idx.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
    // Compares with the index count rounded down to whole triangles: 11 indices count as 9, so a
    // leftover pair alone raises no error. The message appears once per backend, whichever mesh is
    // first.
    if (idx.size() != m->indices.size() - m->indices.size() % 3 && !warnedBadIndices_) {
      warnedBadIndices_ = true;
      Log::error("Renderer: mesh '" + m->name + "' has indices past its vertices; those triangles are skipped.");
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    // The index buffer's binding belongs to the vertex array, so it is made while g.vao is bound
    // and comes back with it at draw time.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    // These attributes advance once per instance instead of per vertex. Their pointers are set in
    // drawBatches, since every batch starts elsewhere in the shared instance buffer.
    for (GLuint a = 3; a <= 10; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(idx.size());
    if (n) {
      // The sphere is centred on the bounding box and reaches to the farthest vertex. It may not
      // be the smallest one, but it holds every vertex.
      Vector3 lo = m->positions[0], hi = lo;
      for (const Vector3& p : m->positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
      g.boundsCenter = (lo + hi) * 0.5f;
      for (const Vector3& p : m->positions) g.boundsRadius = std::max(g.boundsRadius, (p - g.boundsCenter).length());
    }
    return meshes_[m.get()] = g;
  }

  // Setting everything back to 0 makes a second release of the same entry harmless.
  void release(GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    GLuint b[] = {g.vbo, g.ibo};
    glDeleteBuffers(2, b);
    g = {};
  }

  void purgeCaches() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (it->second.source.expired()) {
        release(it->second);
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
      // An entry that was never filled has an empty weak pointer, which also reads as expired; its
      // version of 0 tells it apart.
      if (it->second.source.expired() && it->second.version) {
        glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // --- drawing ---------------------------------------------------------------------------------------
  void count() { ++stats_->drawCalls; }

  // Sets the full list every time, because uniforms keep their values between draws and the sprite
  // program also serves the overlay, which changes some. `fog` lets a caller opt out, as drawLines
  // does to keep its colours at any distance.
  void useShade(const ShadeProgram& p, const render::FrameData& f, const render::CameraItem& cam, bool fog) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, cam.viewProjection.m);
    glUniform1i(p.tex, 0);
    glUniform1i(p.coverage, 0);
    glUniform3f(p.lightDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    // Without a light its colour becomes black, so lit meshes show the ambient colour alone.
    Color lc = f.hasLight ? f.lightColor : Color(0, 0, 0);
    glUniform3f(p.lightColor, lc.r, lc.g, lc.b);
    const RenderSettings& s = *f.settings;
    glUniform3f(p.ambient, s.ambientColor.r, s.ambientColor.g, s.ambientColor.b);
    glUniform1i(p.fog, fog && s.fog ? 1 : 0);
    glUniform3f(p.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);
    glUniform1f(p.fogStart, s.fogStart);
    glUniform1f(p.fogEnd, s.fogEnd);
    glUniform3f(p.camPos, cam.position.x, cam.position.y, cam.position.z);
    glUniform3f(p.camFwd, cam.forward.x, cam.forward.y, cam.forward.z);
    // Unlit is the starting point; drawBatches sets the flag for each batch from its material.
    glUniform1i(p.lit, 0);
  }

  void drawCamera(const render::FrameData& f, const render::CameraItem& cam) {
    ++stats_->camerasDrawn;
    // Clearing depth works only while depth writes are on, so this comes before the switch.
    glDepthMask(GL_TRUE);
    const RenderSettings& s = *f.settings;
    bool drawSky = false;
    switch (cam.clear) {
      case CameraClear::Sky:
        // Without a sky material the background colour remains. With one the clear is still
        // needed, since the sky is drawn later and only where depth is still at its farthest.
        drawSky = s.sky != nullptr;
        [[fallthrough]];
      case CameraClear::SolidColor:
        glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClear::Nothing:
        break;
    }
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1, the same value the clear leaves, so "less" alone would reject it
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    drawMeshes(f, cam, false);
    glDisable(GL_CULL_FACE);
    // After the opaque meshes, at the far plane: only the pixels they left uncovered are shaded.
    if (drawSky) drawSkyMaterial(*s.sky, cam);
    glEnable(GL_CULL_FACE);
    // Transparent meshes come after the sky so that they blend over it rather than over the
    // cleared colour.
    drawMeshes(f, cam, true);
    glDisable(GL_CULL_FACE);
    drawTexts(f, cam);
    drawParticles(f, cam);
    drawLines(f, cam);
    glDepthMask(GL_TRUE);
  }

  void drawSkyMaterial(const Material& m, const render::CameraItem& cam) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    const SkyProgram& p = m.mainTexture ? skyTexture_ : skyGradient_;
    glUseProgram(p.id);
    glUniform3f(p.fwd, cam.forward.x, cam.forward.y, cam.forward.z);
    glUniform3f(p.right, cam.right.x, cam.right.y, cam.right.z);
    glUniform3f(p.up, cam.up.x, cam.up.y, cam.up.z);
    // The tangent of half the vertical angle, about 0.577 for 60 degrees. The shaders multiply it
    // by the aspect for the horizontal reach.
    glUniform1f(p.tanHalf, std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f));
    glUniform1f(p.aspect, cam.aspect);
    glBindVertexArray(emptyVao_);
    if (m.mainTexture) {
      glUniform1i(p.tex, 0);
      glUniform4f(p.tint, m.color.r, m.color.g, m.color.b, m.color.a);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, textureFor(m.mainTexture));
      glDrawArrays(GL_TRIANGLES, 0, 3);
    } else {
      glUniform4f(p.top, m.skyTop.r, m.skyTop.g, m.skyTop.b, 1);
      glUniform4f(p.horizon, m.skyHorizon.r, m.skyHorizon.g, m.skyHorizon.b, 1);
      glUniform4f(p.bottom, m.skyBottom.r, m.skyBottom.g, m.skyBottom.b, 1);
      // Six vertices for each cell: 8 * 32 * 6 = 1536, all worked out from gl_VertexID.
      glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    }
    count();
    glDepthMask(GL_TRUE);
  }

  static void appendInstance(std::vector<float>& out, const render::MeshItem& it) {
    size_t at = out.size();
    out.resize(at + kInstanceFloats);
    // Taken only after the resize, which may move the whole buffer.
    float* p = &out[at];
    std::memcpy(p, it.model.m, 16 * sizeof(float));
    it.model.normalColumns(p + 16);
    const Color& c = it.material->color;
    p[28] = c.r;
    p[29] = c.g;
    p[30] = c.b;
    p[31] = c.a;
  }

  // The sign of the determinant tells handedness: a scale of (-1, 1, 1) gives -1. Such a model
  // reverses the winding of its triangles, which drawBatches answers by swapping the front face.
  static bool mirrored(const Mat4& m) {
    Vector3 a{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, b{m.at(0, 1), m.at(1, 1), m.at(2, 1)}, c{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
    return Vector3::dot(Vector3::cross(a, b), c) < 0;
  }

  // One instanced draw. firstInstance and instances count whole instances in instances_, not
  // floats. Only the texture and the lit flag are taken from the material, as each instance
  // carries its own colour.
  struct Batch {
    std::shared_ptr<const MeshData> mesh;
    const Material* material;
    bool mirror;
    size_t firstInstance, instances;
  };

  // Expects the mesh program to be in use and instances_ to be filled. All instances are uploaded
  // together, and each batch then points at its own stretch.
  void drawBatches(const std::vector<Batch>& batches, bool blend) {
    if (batches.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(),
                 GL_STREAM_DRAW);
    if (blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // Transparent surfaces are still tested against depth but do not write it, so one of them
      // cannot hide another that is drawn later.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches) {
      const GpuMesh& g = meshFor(b.mesh);
      if (!g.count) continue;
      glBindVertexArray(g.vao);
      // meshFor may have just built a mesh and left another buffer bound, and the pointers below
      // take whichever buffer is bound now.
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      // In bytes: a batch that starts at instance 10 begins at 10 * 32 * 4 = 1280.
      const size_t base = b.firstInstance * kInstanceFloats * sizeof(float);
      const GLsizei stride = kInstanceFloats * sizeof(float);
      for (GLuint a = 0; a < 8; ++a)
        glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 16));
      glUniform1i(mesh_.lit, b.material->lit ? 1 : 0);
      glBindTexture(GL_TEXTURE_2D, textureFor(b.material->mainTexture));
      // Clockwise triangles are the front here, and a mirrored model turns them the other way.
      // Without the swap, culling would remove its visible side.
      glFrontFace(b.mirror ? GL_CCW : GL_CW);
      glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances));
      count();
      stats_->meshesDrawn += static_cast<int>(b.instances);
    }
    glFrontFace(GL_CW);
    glBindVertexArray(0);
  }

  // On a software rasterizer each triangle costs the CPU even when it lands off screen, so meshes
  // wholly outside the camera's view are left out before they are sent.
  bool inView(const render::MeshItem& it, const Frustum& view) {
    // The bounds are kept with the GPU copy, so a mesh is uploaded here the first time it is
    // tested, even if it turns out to be out of view.
    const GpuMesh& g = meshFor(it.mesh);
    if (!g.count) return false;
    const Mat4& m = it.model;
    // The longest of the model's three axes scales the radius: with a scale of (1, 3, 2), a radius
    // of 2 becomes 6.
    float scale = 0;
    for (int c = 0; c < 3; ++c)
      scale = std::max(scale, Vector3(m.at(0, c), m.at(1, c), m.at(2, c)).length());
    return !view.excludes(m.transformPoint(g.boundsCenter), g.boundsRadius * scale);
  }

  void drawMeshes(const render::FrameData& f, const render::CameraItem& cam, bool transparentPass) {
    if (f.meshes.empty()) return;
    const Frustum view(cam.viewProjection);
    // The program must be set up before drawBatches, which changes only its lit flag.
    useShade(mesh_, f, cam, true);
    instances_.clear();
    std::vector<Batch> batches;
    if (!transparentPass) {
      // One instanced draw per mesh, texture, shading and handedness; colour travels per instance.
      // Draws go in the order their first item was submitted, never by address: where surfaces meet
      // at equal depth the first drawn wins, and the picture must not depend on memory placement.
      using Key = std::tuple<const MeshData*, const Texture*, bool, bool>;
      // The map only finds a group by its key; the vector beside it keeps the order in which
      // groups first appeared, and the draws follow that.
      std::map<Key, size_t> groupOf;
      std::vector<std::pair<bool, std::vector<const render::MeshItem*>>> groups;
      for (const auto& it : f.meshes) {
        if (it.material->transparent || !inView(it, view)) continue;
        const bool mir = mirrored(it.model);
        // groups.size() is stored only if the key is new, and it is then the index of the group
        // added just below. For a known key the stored index stays.
        auto [at, added] = groupOf.try_emplace({it.mesh.get(), it.material->mainTexture.get(), it.material->lit, mir},
                                               groups.size());
        if (added) groups.emplace_back(mir, std::vector<const render::MeshItem*>{});
        groups[at->second].second.push_back(&it);
      }
      for (auto& [mir, items] : groups) {
        // The first instance is worked out before the group's own items are appended; taken later,
        // it would point past them.
        batches.push_back({items.front()->mesh, items.front()->material, mir, instances_.size() / kInstanceFloats,
                           items.size()});
        for (auto* it : items) appendInstance(instances_, *it);
      }
      drawBatches(batches, false);
      return;
    }
    std::vector<const render::MeshItem*> transparent;
    for (const auto& it : f.meshes)
      if (it.material->transparent && inView(it, view)) transparent.push_back(&it);
    if (transparent.empty()) return;
    // Far to near, so nearer glass blends over farther; neighbours with the same look share a draw.
    std::stable_sort(transparent.begin(), transparent.end(), [&](auto* a, auto* b) {
      // Distance is measured along the view direction to each item's centre. Items at the same
      // distance keep the order in which they were submitted.
      return Vector3::dot(a->center - cam.position, cam.forward) > Vector3::dot(b->center - cam.position, cam.forward);
    });
    for (auto* it : transparent) {
      bool mir = mirrored(it->model);
      if (!batches.empty()) {
        Batch& last = batches.back();
        // Only the latest batch may grow, since joining an earlier one would break the far-to-near
        // order. Items looking like A, A, B, A therefore take three draws.
        if (last.mesh == it->mesh && last.material->mainTexture == it->material->mainTexture &&
            last.material->lit == it->material->lit && last.mirror == mir) {
          ++last.instances;
          appendInstance(instances_, *it);
          continue;
        }
      }
      batches.push_back({it->mesh, it->material, mir, instances_.size() / kInstanceFloats, 1});
      appendInstance(instances_, *it);
    }
    drawBatches(batches, true);
  }

  // The caller chooses the program, the blending and the depth state beforehand. Each call
  // replaces the buffer's whole content, so the driver can hand out new storage instead of waiting
  // for the previous draw.
  void drawSprites(const std::vector<SpriteVertex>& v, GLenum mode, GLuint tex) {
    if (v.empty()) return;
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SpriteVertex)), v.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
    count();
    glBindVertexArray(0);
  }

  // The corners must go round the quad in order: the triangles 0-1-2 and 0-2-3 then share the
  // diagonal from 0 to 2.
  static void pushQuad(std::vector<SpriteVertex>& v, const Vector3 p[4], const Vector2 uv[4], const Color& c) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) v.push_back({p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
  }

  void drawTexts(const render::FrameData& f, const render::CameraItem& cam) {
    if (f.texts.empty()) return;
    const GlyphAtlas* atlas;
    try {
      // Loading the font may throw. That costs only the text: the rest of the frame is drawn, the
      // reason is logged once, and the next frame tries again.
      atlas = &render::worldTextAtlas();
    } catch (const Error& e) {
      if (!warnedFont_) Log::error(e.what());
      warnedFont_ = true;
      return;
    }
    useShade(sprite_, f, cam, true);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Texts that obey depth are drawn first. Those always on top follow as a second batch with the
    // test off, so they also cover the first ones.
    for (bool onTop : {false, true}) {
      std::vector<SpriteVertex> v;
      for (const auto& t : f.texts) {
        if (t.text->alwaysOnTop != onTop) continue;
        const WorldText& wt = *t.text;
        const float lineHeight = atlas->ascent() - atlas->descent();
        // characterSize is the height from ascent to descent in the text's own space: a size of
        // 1.5 over 75 atlas units gives a scale of 0.02.
        const float scale = wt.characterSize / lineHeight;
        // Lines of code points.
        std::vector<std::vector<uint32_t>> lines(1);
        for (uint32_t cp : decodeUtf8(wt.text)) {
          // Dropping '\r' makes a line end of "\r\n" count as a single break.
          if (cp == '\n') lines.emplace_back();
          else if (cp != '\r') lines.back().push_back(cp);
        }
        // With three lines the first baseline lies one step above the middle one's, and each
        // finished line moves it down by a step.
        const float step = lineHeight + atlas->lineGap();
        // The block is centred vertically on the origin.
        float baseline = (lines.size() - 1) * step * 0.5f - (atlas->ascent() + atlas->descent()) * 0.5f;
        for (const auto& line : lines) {
          float width = atlas->measure(line);
          float x = wt.anchor == TextAnchor::Left ? 0 : wt.anchor == TextAnchor::Center ? -width * 0.5f : -width;
          // The outline: eight copies around each glyph, a hair behind it, then the glyph.
          const bool outlined = wt.outlineWidth > 0 && wt.outlineColor.a > 0;
          // Passes 0 to 7 are the outline copies, 45 degrees apart, and pass 8 is the text itself.
          // Starting at 8 leaves the outline out.
          for (int pass = outlined ? 0 : 8; pass <= 8; ++pass) {
            const float a = static_cast<float>(pass) * 0.7853982f;
            // The shift is added after scaling, so the outline's width is in the text's own space
            // and does not grow with characterSize.
            const float ox = pass < 8 ? std::cos(a) * wt.outlineWidth : 0, oy = pass < 8 ? std::sin(a) * wt.outlineWidth : 0;
            const float oz = pass < 8 ? wt.characterSize * 0.002f : 0;
            const Color& colour = pass < 8 ? wt.outlineColor : wt.color;
            float gx = x;
            for (uint32_t cp : line) {
              const GlyphAtlas::Glyph& g = atlas->glyph(cp);
              Vector3 p[4] = {{(gx + g.min.x) * scale + ox, (baseline + g.min.y) * scale + oy, oz},
                              {(gx + g.max.x) * scale + ox, (baseline + g.min.y) * scale + oy, oz},
                              {(gx + g.max.x) * scale + ox, (baseline + g.max.y) * scale + oy, oz},
                              {(gx + g.min.x) * scale + ox, (baseline + g.max.y) * scale + oy, oz}};
              for (Vector3& q : p) q = t.model.transformPoint(q);
              // The atlas is uploaded rows from the top: v runs down.
              const float top = 1.0f - g.uvMax.y, bottom = 1.0f - g.uvMin.y;
              // Follows the corner order of p, whose first two corners are the lower edge.
              Vector2 uv[4] = {{g.uvMin.x, bottom}, {g.uvMax.x, bottom}, {g.uvMax.x, top}, {g.uvMin.x, top}};
              pushQuad(v, p, uv, colour);
              gx += g.advance;
            }
          }
          baseline -= step;
        }
      }
      // Switched back on right after the draw, because the particles and lines that follow count
      // on it.
      if (onTop) glDisable(GL_DEPTH_TEST);
      drawSprites(v, GL_TRIANGLES, fontTexture());
      glEnable(GL_DEPTH_TEST);
    }
  }

  void drawParticles(const render::FrameData& f, const render::CameraItem& cam) {
    if (f.particles.empty()) return;
    useShade(sprite_, f, cam, true);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // One draw per texture: emitters that share one are merged. The draws blend over each other, so
    // they go in the order of each texture's first emitter, not by address.
    std::map<const Texture*, size_t> drawOf;
    std::vector<std::pair<std::shared_ptr<Texture>, std::vector<SpriteVertex>>> byTexture;
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const ParticleEmitter* e : f.particles) {
      // As with the mesh groups, the size is stored only for a texture not seen before and is then
      // the index of the entry added next.
      auto [at, added] = drawOf.try_emplace(e->texture.get(), byTexture.size());
      if (added) byTexture.emplace_back(e->texture, std::vector<SpriteVertex>{});
      auto& v = byTexture[at->second].second;
      for (const auto& p : e->particles()) {
        float h = e->sizeOf(p) * 0.5f;
        // Half the size along the camera's own right and up axes on each side, so the square faces
        // this camera; it is built anew for each one.
        Vector3 r = cam.right * h, u = cam.up * h;
        Vector3 q[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
        pushQuad(v, q, uv, e->colorOf(p));
        ++stats_->particlesDrawn;
      }
    }
    // Particles without a texture get the round dot; the plain white texel would make them
    // squares.
    for (auto& [tex, v] : byTexture) drawSprites(v, GL_TRIANGLES, tex ? textureFor(tex) : dot_);
  }

  void drawLines(const render::FrameData& f, const render::CameraItem& cam) {
    if (!f.lines || f.lines->lines().empty()) return;
    useShade(sprite_, f, cam, false);
    // With blending off, a line's alpha does not make it see-through. The lines still respect the
    // scene's depth and write their own.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    std::vector<SpriteVertex> v;
    for (const DebugLine& l : f.lines->lines()) {
      const Color& c = l.color;
      v.push_back({l.from.x, l.from.y, l.from.z, 0, 0, c.r, c.g, c.b, c.a});
      v.push_back({l.to.x, l.to.y, l.to.z, 0, 0, c.r, c.g, c.b, c.a});
    }
    drawSprites(v, GL_LINES, white_);
  }

  GLuint overlayTexture(const Overlay& o, OverlayTextureId id) {
    // Id 0, or an id the overlay does not know, falls back to white, so the quad shows its plain
    // colour.
    const Overlay::TextureData* t = id ? o.texture(id) : nullptr;
    if (!t) return white_;
    auto& e = overlayTextures_[id];
    if (!e.second) glGenTextures(1, &e.second);
    if (e.first != t->version) {
      // A texture whose pixels have gone with their owner keeps what the GPU has.
      if (std::shared_ptr<const uint8_t> px = o.pixels(id)) {
        upload(e.second, t->width, t->height, px.get(), t->smooth, true, false, t->channels);
        o.uploaded(id, t->version);
      }
      // Noted even when the pixels were gone, so they are not asked for again until the version
      // changes.
      e.first = t->version;
    }
    return e.second;
  }

  void drawOverlay(const Overlay& o) {
    // Textures the overlay has let go are freed first, even in a frame without quads.
    for (auto it = overlayTextures_.begin(); it != overlayTextures_.end();) {
      if (!o.texture(it->first)) {
        glDeleteTextures(1, &it->second.second);
        it = overlayTextures_.erase(it);
      } else {
        ++it;
      }
    }
    const auto& quads = o.quads();
    if (quads.empty()) return;
    const Vector2 canvas = o.canvasSize();
    glViewport(playX_, 0, playWidth_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque frame stays opaque: a half-clear quad gives 0.5
    // + 1 * 0.5 = 1, while the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(sprite_.id);
    // Maps canvas units straight to the play area's viewport, with the origin at the bottom left.
    Mat4 proj = Mat4::ortho(0, canvas.x, 0, canvas.y);
    glUniformMatrix4fv(sprite_.viewProj, 1, GL_FALSE, proj.m);
    glUniform1i(sprite_.tex, 0);
    glUniform1i(sprite_.lit, 0);
    glUniform1i(sprite_.fog, 0);
    // Pixels per canvas unit: 1600 pixels for a canvas 800 wide make 2. Scissor boxes need it
    // because they are set in pixels.
    const float sx = playWidth_ / canvas.x, sy = height_ / canvas.y;
    std::vector<SpriteVertex> v;
    // Consecutive quads with the same texture and clip go in one draw, keeping submission order.
    size_t i = 0;
    while (i < quads.size()) {
      const OverlayQuad& first = quads[i];
      v.clear();
      size_t j = i;
      for (; j < quads.size(); ++j) {
        const OverlayQuad& q = quads[j];
        // The clip rectangles are compared only when the quads are clipped; otherwise their values
        // mean nothing and must not split a draw.
        if (q.texture != first.texture || q.clipped != first.clipped ||
            (q.clipped && !(q.clipRect.min == first.clipRect.min && q.clipRect.max == first.clipRect.max)))
          break;
        Vector3 p[4];
        for (int k = 0; k < 4; ++k) p[k] = {q.corners[k].x, q.corners[k].y, 0};
        pushQuad(v, p, q.uvs, q.color);
      }
      if (first.clipped) {
        glEnable(GL_SCISSOR_TEST);
        // Rounded outwards, so a pixel that is only partly inside the clip still shows: 10.4 to
        // 20.2 covers pixels from 10 up to 21.
        int x0 = static_cast<int>(std::floor(first.clipRect.min.x * sx)), y0 = static_cast<int>(std::floor(first.clipRect.min.y * sy));
        int x1 = static_cast<int>(std::ceil(first.clipRect.max.x * sx)), y1 = static_cast<int>(std::ceil(first.clipRect.max.y * sy));
        // Limited to the play area first and then moved by its start, so a clip that reaches
        // outside cannot paint the margins.
        x0 = std::clamp(x0, 0, playWidth_) + playX_;
        x1 = std::clamp(x1, 0, playWidth_) + playX_;
        // glScissor refuses negative sizes, so a clip with its sides reversed becomes an empty
        // one.
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      } else {
        // Brings back the play area, as the previous run may have left a narrower clip.
        glScissor(playX_, 0, playWidth_, height_);
      }
#ifdef __EMSCRIPTEN__
      const Overlay::TextureData* t = first.texture ? o.texture(first.texture) : nullptr;
      glUniform1i(sprite_.coverage, t && t->channels == 1 ? 1 : 0);
#endif
      drawSprites(v, GL_TRIANGLES, overlayTexture(o, first.texture));
      // The next run starts at the quad that ended this one.
      i = j;
    }
    glUniform1i(sprite_.coverage, 0);
    glScissor(playX_, 0, playWidth_, height_);
    glDepthMask(GL_TRUE);
  }

  RenderSurface& surface_;
  RenderStats* stats_ = nullptr;
  ShadeProgram mesh_, sprite_;
  SkyProgram skyGradient_, skyTexture_;
  GLuint copy_ = 0;
  GLint copyTex_ = -1;
  GLuint emptyVao_ = 0, instanceVbo_ = 0, spriteVao_ = 0, spriteVbo_ = 0;
  GLuint white_ = 0, dot_ = 0, font_ = 0;
  GLuint fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
  // The first pair is the size of the current frame, the second that of the storage on the GPU;
  // ensureFramebuffer brings them together.
  int width_ = 1, height_ = 1, fbWidth_ = 0, fbHeight_ = 0;
  int playX_ = 0, playWidth_ = 1;
  // Keyed by address, which meshFor therefore checks against the weak pointer; textures below go
  // by id.
  std::unordered_map<const MeshData*, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
  // The pair is the version last handled and the GL texture.
  std::unordered_map<OverlayTextureId, std::pair<uint64_t, GLuint>> overlayTextures_;
  // Kept between calls to reuse its memory. Batches hold positions in it, so it is emptied only at
  // the start of drawMeshes.
  std::vector<float> instances_;
  bool warnedFont_ = false;
  bool warnedBadIndices_ = false;
};

}  // namespace

// The backend keeps a reference to the surface, which must outlive it.
std::unique_ptr<RenderBackend> createGlBackend(RenderSurface& surface) { return std::make_unique<GlBackend>(surface); }

}  // namespace sky
