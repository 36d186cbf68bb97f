// Interfaces that let modules share meshes and blend-shape weights without depending on each other.
#pragma once
#include <memory>

#include "platform/math/MeshData.h"

namespace sky {

/// A component that holds a mesh (the renderer's mesh components); mesh colliders read it.
class MeshSource {
 public:
  virtual ~MeshSource() = default;
  virtual std::shared_ptr<const MeshData> meshData() const = 0;
};

/// A component whose mesh has blend shapes; animation clips and game code set the weights (0..100).
class BlendShapeTarget {
 public:
  virtual ~BlendShapeTarget() = default;
  virtual int blendShapeCount() const = 0;
  virtual float blendShapeWeight(int index) const = 0;
  virtual void setBlendShapeWeight(int index, float weight) = 0;
};

}  // namespace sky
