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
  MeshView(std::shared_ptr<MeshData> m, std::shared_ptr<Material> mat) : mesh(std::move(m)), material(std::move(mat)) {}
  /// Shared and drawn as it is: give a changed mesh as a new MeshData rather than editing a drawn one.
  std::shared_ptr<MeshData> mesh;
  std::shared_ptr<Material> material;
  /// A mesh made from other fields (a road strip), shown and collided with in place of `mesh`. Not
  /// authored: a scene saved while it is set still holds its own `mesh`.
  std::shared_ptr<MeshData> builtMesh;

  std::shared_ptr<const MeshData> meshData() const override { return builtMesh ? builtMesh : mesh; }
};

/// A mesh with blend shapes; weight 0 leaves a shape out, 100 applies it fully.
class SkinnedMeshView : public Component, public MeshSource, public BlendShapeTarget {
  SKY_COMPONENT(SkinnedMeshView)

 public:
  SkinnedMeshView() = default;
  SkinnedMeshView(std::shared_ptr<MeshData> m, std::shared_ptr<Material> mat)
      : mesh(std::move(m)), material(std::move(mat)) {}
  /// The mesh before morphing (left unchanged by the weights).
  std::shared_ptr<MeshData> mesh;
  std::shared_ptr<Material> material;
  /// One weight per blend shape of the mesh (missing ones count as 0).
  std::vector<float> weights;

  int blendShapeCount() const override;
  /// IndexOutOfRangeError naming the object for a bad index.
  float blendShapeWeight(int index) const override;
  void setBlendShapeWeight(int index, float weight) override;
  /// Index of the named shape, or -1.
  int blendShapeIndex(const std::string& name) const;
  /// The mesh as morphed by the current weights (what is drawn, and what a mesh collider takes).
  std::shared_ptr<const MeshData> meshData() const override;

 private:
  void checkIndex(int index) const;
  mutable std::shared_ptr<const MeshData> morphed_, morphedFrom_;
  mutable std::vector<float> morphedWeights_;
};

}  // namespace sky
