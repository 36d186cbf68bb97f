// What a frame hands to a drawing backend: cameras, meshes, effects and texts gathered from the scene.
#pragma once
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/MeshData.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "RenderMathInternal.h"
#include "platform/render/Renderer.h"

namespace sky {

class ParticleEmitter;
class WorldText;

namespace render {

struct CameraItem {
  Mat4 view, projection, viewProjection;
  Vector3 position, forward, right, up;
  float fieldOfView, aspect;
  CameraClear clear;
  Color background;
};

struct MeshItem {
  std::shared_ptr<const MeshData> mesh;
  const Material* material;
  Mat4 model;
  Vector3 center;  ///< world position, for sorting transparent items
};

struct TextItem {
  const WorldText* text;
  Mat4 model;
};

struct FrameData {
  Vector2 drawable;  ///< the whole surface
  int playX = 0, playWidth = 1;  ///< the columns the overlay draws in
  int sceneX = 0, sceneWidth = 1;  ///< the cameras' viewport: centred on the play area, over the whole width
  std::vector<CameraItem> cameras;  ///< in drawing order
  std::vector<MeshItem> meshes;
  std::vector<const ParticleEmitter*> particles;
  std::vector<TextItem> texts;
  bool hasLight = false;
  Vector3 lightDirection{0, -1, 0};
  Color lightColor;
  const RenderSettings* settings = nullptr;
  const DebugLines* lines = nullptr;
  const Overlay* overlay = nullptr;
};

}  // namespace render

/// A device that draws a gathered frame.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void draw(const render::FrameData& frame, RenderStats& stats) = 0;
  virtual RenderImage read() const = 0;
};

/// The OpenGL 3.3 core backend, drawing on `surface` (made current first).
std::unique_ptr<RenderBackend> createGlBackend(RenderSurface& surface);

}  // namespace sky
