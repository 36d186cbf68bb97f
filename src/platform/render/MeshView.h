// Mesh components: a mesh drawn with a material, and a mesh whose blend-shape weights morph it.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MeshSource.h"
#include "platform/render/Material.h"

namespace sky {

/// Draws a mesh with a material at its object's placement. Mesh colliders read its mesh.
class MeshView : public Component, public MeshSource {
  SKY_COMPONENT(MeshView)

 public:
  MeshView() = default;
  MeshView(std::shared_ptr<const MeshData> m, std::shared_ptr<Material> mat)
      : mesh(std::move(m)), material(std::move(mat)) {}
  std::shared_ptr<const MeshData> mesh;
  std::shared_ptr<Material> material;

  std::shared_ptr<const MeshData> meshData() const override { return mesh; }
};

/// A mesh with blend shapes; weight 0 leaves a shape out, 100 applies it fully.
class SkinnedMeshView : public Component, public MeshSource, public BlendShapeTarget {
  SKY_COMPONENT(SkinnedMeshView)

 public:
  SkinnedMeshView() = default;
  SkinnedMeshView(std::shared_ptr<const MeshData> m, std::shared_ptr<Material> mat);
  /// The mesh before morphing; setting it resets every weight to 0.
  void setMesh(std::shared_ptr<const MeshData> m);
  std::shared_ptr<const MeshData> baseMesh() const { return mesh_; }
  std::shared_ptr<Material> material;

  int blendShapeCount() const override;
  /// IndexOutOfRangeError naming the object for a bad index.
  float blendShapeWeight(int index) const override;
  void setBlendShapeWeight(int index, float weight) override;
  /// Index of the named shape, or -1.
  int blendShapeIndex(const std::string& name) const;
  /// The mesh as morphed by the current weights (what is drawn).
  std::shared_ptr<const MeshData> meshData() const override;
  /// Grows whenever the morphed mesh changes.
  uint64_t shapeVersion() const { return version_; }

 private:
  void checkIndex(int index) const;
  std::shared_ptr<const MeshData> mesh_;
  std::vector<float> weights_;
  mutable std::shared_ptr<const MeshData> morphed_;
  mutable bool dirty_ = true;
  uint64_t version_ = 1;
};

}  // namespace sky
