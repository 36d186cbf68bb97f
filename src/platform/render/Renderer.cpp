/*
 * Collects what the live components want drawn into one FrameData and hands it to the backend;
 * without a backend it only runs the overlay's painters and drops their quads. The sizes all start
 * from outputSize(): playArea() cuts it to the allowed aspect, and input and overlay work in that
 * area while the 3D scene spans the full width. render() is the per-frame entry and either calls
 * drawFrame() or just lets the painters run. Pixels can be read back from the backend for
 * screenshots.
 */
#include "platform/render/Renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshView.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/PlayArea.h"
#include "RenderBackend.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/WorldText.h"

namespace sky {

Color RenderImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    throw IndexOutOfRangeError("Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                               std::to_string(width) + "x" + std::to_string(height) + " image.");
  // Four bytes a pixel, row after row: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
  // * 4 = 36. The cast makes the product size_t, so large images do not overflow int.
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return Color::bytes(p[0], p[1], p[2], p[3]);
}

// The surface is borrowed and must outlive the renderer, whose destructor makes its context
// current. Any kind other than Gl leaves backend_ empty, which the other methods take as the null
// renderer.
Renderer::Renderer(Runtime& runtime, InputState& input, RenderBackendKind kind, RenderSurface* surface)
    : runtime_(runtime), input_(input), kind_(kind), surface_(surface) {
  if (kind == RenderBackendKind::Gl) {
    if (!surface) throw ArgumentError("Renderer: the GL backend needs a render surface.");
    backend_ = createGlBackend(*surface);
  }
  if (surface) input.setScreenSize(surface->drawableSize());
  overlay_.setDrawableSize(drawableSize());
}

Renderer::~Renderer() {
  if (surface_) surface_->makeCurrent();  // GL objects go with the context they belong to
  backend_.reset();
}

Vector2 Renderer::drawableSize() const { return surface_ ? playArea().size : input_.screenSize(); }

// With a 1920x1080 output and a widest aspect of 0.5625, the width is 607.5 rounded to 608 and the
// left edge is (1920 - 608) / 2 = 656. Without a surface no limit applies.
PlayArea Renderer::playArea() const { return playAreaOf(outputSize(), surface_ ? widestAspect_ : 0); }

// Zero, negative and NaN all mean no limit. Input learns the new size at once; the overlay gets it
// at the start of the next frame.
void Renderer::setWidestAspect(float aspect) {
  widestAspect_ = aspect > 0 ? aspect : 0;
  if (surface_) input_.setScreenSize(playArea().size);
}

Vector2 Renderer::outputSize() const { return surface_ ? surface_->drawableSize() : input_.screenSize(); }

namespace {

bool drawable(const Component& c) { return c.activeAndEnabled(); }

}  // namespace

void Renderer::drawFrame() {
  // Set before painting, because painters may lay out by this size.
  overlay_.setDrawableSize(drawableSize());
  overlay_.paint();
  stats_ = {};
  if (!backend_) {
    overlay_.clear();
    return;
  }
  using namespace render;
  // Holds raw pointers to materials, emitters, settings and the overlay, so it is valid only
  // within this call.
  FrameData f;
  f.drawable = outputSize();
  const PlayArea play = playArea();
  f.playX = static_cast<int>(play.x);
  f.playWidth = static_cast<int>(play.size.x);
  // The world goes on beside a portrait play area with the same vertical view, so the play area's
  // picture is unchanged and the sides show more of the scene instead of bare sky.
  const PlayArea scene = play.sceneSpan(f.drawable);
  // May be negative: an output 1921 wide with a play area of 608 at 656 has 657 columns on its
  // right, so the scene starts at -1 and is 1922 wide.
  f.sceneX = static_cast<int>(scene.x);
  f.sceneWidth = static_cast<int>(scene.size.x);
  f.settings = &settings_;
  f.lines = &debugLines_;
  f.overlay = &overlay_;
  // The aspect is that of the whole span, not of the play area; a zero height falls back to 1 to
  // avoid dividing by zero.
  const float aspect = scene.size.y > 0 ? scene.size.x / scene.size.y : 1.0f;

  std::vector<const Camera*> cameras;
  for (Component* c : runtime_.liveComponents()) {
    if (!drawable(*c)) continue;
    if (auto* mv = dynamic_cast<MeshView*>(c)) {
      auto mesh = mv->meshData();
      if (!mesh || !mv->material) continue;
      Mat4 m = worldMatrix(mv->transform());
      // The mesh is shared and stays alive through the draw. The last item is the world position,
      // taken from the matrix's translation column.
      f.meshes.push_back({std::move(mesh), mv->material.get(), m, {m.at(0, 3), m.at(1, 3), m.at(2, 3)}});
    } else if (auto* sm = dynamic_cast<SkinnedMeshView*>(c)) {
      auto mesh = sm->meshData();
      if (!mesh || !sm->material) continue;
      Mat4 m = worldMatrix(sm->transform());
      f.meshes.push_back({std::move(mesh), sm->material.get(), m, {m.at(0, 3), m.at(1, 3), m.at(2, 3)}});
    } else if (auto* cam = dynamic_cast<Camera*>(c)) {
      cameras.push_back(cam);
    } else if (auto* light = dynamic_cast<Light*>(c)) {
      // The first active light in component order wins; later ones are ignored.
      if (!f.hasLight) {
        f.hasLight = true;
        f.lightDirection = light->transform().forward().normalized();
        f.lightColor = light->color * light->intensity;
      }
    } else if (auto* pe = dynamic_cast<ParticleEmitter*>(c)) {
      if (pe->liveCount() > 0) f.particles.push_back(pe);
    } else if (auto* wt = dynamic_cast<WorldText*>(c)) {
      if (!wt->text.empty()) f.texts.push_back({wt, worldMatrix(wt->transform())});
    }
  }
  sortInDrawOrder(cameras);
  for (const Camera* cam : cameras) {
    // An override view replaces the scene's cameras, yet they are still gathered and sorted, since
    // the first one decides the background below.
    if (hasOverride_) break;
    const Transform& t = cam->transform();
    CameraItem ci;
    Quaternion q = t.rotation();
    ci.position = t.position();
    ci.forward = q * Vector3::forward();
    ci.right = q * Vector3::right();
    ci.up = q * Vector3::up();
    ci.fieldOfView = cam->fieldOfView;
    ci.aspect = aspect;
    ci.view = Mat4::view(ci.position, q);
    ci.projection = Mat4::perspective(cam->fieldOfView, aspect, cam->nearClip, cam->farClip);
    // The view is applied first, then the projection, so the order of the factors matters.
    ci.viewProjection = ci.projection * ci.view;
    ci.clear = cam->clear;
    ci.background = cam->backgroundColor;
    f.cameras.push_back(ci);
  }
  if (hasOverride_) {
    CameraItem ci;
    const Quaternion q = override_.rotation;
    ci.position = override_.position;
    ci.forward = q * Vector3::forward();
    ci.right = q * Vector3::right();
    ci.up = q * Vector3::up();
    ci.fieldOfView = override_.fieldOfView;
    ci.aspect = aspect;
    ci.view = Mat4::view(ci.position, q);
    ci.projection = Mat4::perspective(override_.fieldOfView, aspect, override_.nearClip, override_.farClip);
    ci.viewProjection = ci.projection * ci.view;
    // The scene's own first camera says how the sky looks, so the authoring view shows the game's sky.
    const Camera* first = cameras.empty() ? nullptr : cameras.front();
    // A first camera that clears only depth, or nothing, would leave the override view without a
    // background, so the override's own solid colour is used then.
    const bool clears = first && (first->clear == CameraClear::Sky || first->clear == CameraClear::SolidColor);
    ci.clear = clears ? first->clear : CameraClear::SolidColor;
    ci.background = clears ? first->backgroundColor : override_.background;
    f.cameras.push_back(ci);
    if (!override_.overlay) f.overlay = nullptr;
  }
  if (surface_) surface_->makeCurrent();
  backend_->draw(f, stats_);
  // Only after the draw, which reads the quads through f.overlay; it also drops them when the
  // override hides the overlay.
  overlay_.clear();
}

void Renderer::render() {
  if (drawsEveryFrame_) return drawFrame();
  // Painters still run (the user interface lays its canvases out there), but nothing is drawn.
  overlay_.setDrawableSize(drawableSize());
  overlay_.paint();
  // Without this the undrawn quads would pile up from frame to frame.
  overlay_.clear();
}

// Uses the unscaled delta, so debug lines age independently of the game's time scale.
void Renderer::endOfFrame() { debugLines_.endFrame(runtime_.clock().unscaledDelta); }

RenderImage Renderer::readPixels() const {
  if (!backend_) throw Error("Renderer: the null renderer draws nothing, so it has no pixels to read.");
  if (surface_) surface_->makeCurrent();
  return backend_->read();
}

void Renderer::screenshot(const std::string& path) const {
  RenderImage img = readPixels();
  // PNG rows run from the top.
  const int stride = img.width * 4;
  // The backend's rows run from the bottom: with a height of 3, row 0 of the file is copied from
  // row 2.
  std::vector<uint8_t> flipped(img.rgba.size());
  for (int y = 0; y < img.height; ++y)
    std::copy_n(&img.rgba[static_cast<size_t>(img.height - 1 - y) * stride], stride, &flipped[static_cast<size_t>(y) * stride]);
  if (!stbi_write_png(path.c_str(), img.width, img.height, 4, flipped.data(), stride))
    throw Error("Screenshot '" + path + "' could not be written.");
}

void setTargetFrameRate(int fps) {
  if (Renderer* r = Renderer::find()) r->setTargetFrameRate(fps);
}

// Falls back to the input's size so that callers get an answer on hosts without a renderer.
Vector2 screenSize() {
  if (Renderer* r = Renderer::find()) return r->drawableSize();
  return Input::screenSize();
}

}  // namespace sky
