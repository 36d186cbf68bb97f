// A headless host drawing through the GL renderer onto a small offscreen surface.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/host/Host.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshView.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"

namespace sky::test {

// Compares each colour channel on its own and leaves alpha out. The default of 0.08 is about 20
// steps of 255, room for rounding and shading.
inline bool near(Color a, Color b, float tol = 0.08f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// The members must stay in this order: the renderer is built from the host and the surface, and
// draws to the surface until the host is destroyed.
struct RenderFixture : ::testing::Test {
  static constexpr int W = 96, H = 128;
  std::unique_ptr<RenderSurface> surface = createOffscreenSurface(W, H);  // outlives the host
  HeadlessHost host;
  Renderer& renderer = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, surface.get());

  // Clears to black, so a pixel that nothing covers reads as black. The position is set before
  // lookAt, which needs it to find the direction.
  Camera& camera(Vector3 pos, Vector3 target, Transform* parent = nullptr) {
    SceneObject& o = host.runtime().createObject("camera", parent);
    o.transform().setPosition(pos);
    o.transform().lookAt(target);
    Camera& c = o.addComponent<Camera>();
    c.clear = CameraClear::SolidColor;
    c.backgroundColor = Color(0, 0, 0);
    return c;
  }
  // The direction is the way the light travels, not where it comes from.
  Light& light(Vector3 direction) {
    SceneObject& o = host.runtime().createObject("light");
    o.transform().setRotation(Quaternion::lookRotation(direction));
    return o.addComponent<Light>();
  }
  MeshView& box(Vector3 pos, Color c, bool lit = true, Vector3 size = Vector3::one()) {
    SceneObject& o = host.runtime().createObject("box");
    o.transform().setPosition(pos);
    return o.addComponent<MeshView>(meshes::box(size), Material::make(c, lit));
  }
  // Steps the host each time, so game time moves on with every call. To probe several pixels of
  // one frame, keep the image.
  RenderImage frame() {
    host.step();
    return renderer.readPixels();
  }
  Color centre() { return frame().pixel(W / 2, H / 2); }
};

}  // namespace sky::test
