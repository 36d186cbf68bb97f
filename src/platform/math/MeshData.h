// Geometry of a mesh on the CPU: what the renderer draws and what mesh colliders are built from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace sky {

/// A morph target: per-vertex offsets applied with a weight of 0..100.
struct BlendShape {
  std::string name;
  std::vector<Vector3> deltaPositions;
  std::vector<Vector3> deltaNormals;
};

/// Triangles with positions, normals and texture coordinates, in the object's local space.
struct MeshData {
  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> indices;  ///< three per triangle
  std::vector<BlendShape> blendShapes;
};

}  // namespace sky
