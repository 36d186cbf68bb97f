// Procedural meshes: box, sphere, capsule, cylinder, cone, plane and quad, centred on the origin.
#pragma once
#include <memory>

#include "platform/math/MeshData.h"

namespace sky::meshes {

// Triangles wind clockwise seen from outside (the renderer's front faces).
/// A box of the given size.
std::shared_ptr<MeshData> box(Vector3 size = Vector3::one());
/// A UV sphere.
std::shared_ptr<MeshData> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
/// A capsule along y, `height` from tip to tip.
std::shared_ptr<MeshData> capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int ringsPerCap = 8);
/// A capped cylinder along y.
std::shared_ptr<MeshData> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// A cone along y with its base at -height/2 and its tip at +height/2.
std::shared_ptr<MeshData> cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
/// A flat square in x-z facing up, subdivided `cells` times per side.
std::shared_ptr<MeshData> plane(float size = 10.0f, int cells = 10);
/// A rectangle in x-y facing -z (towards a camera that looks along +z).
std::shared_ptr<MeshData> quad(float width = 1.0f, float height = 1.0f);

}  // namespace sky::meshes
