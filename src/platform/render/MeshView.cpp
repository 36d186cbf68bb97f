#include "platform/render/MeshView.h"

#include <algorithm>

#include "platform/core/Errors.h"

namespace sky {

SkinnedMeshView::SkinnedMeshView(std::shared_ptr<const MeshData> m, std::shared_ptr<Material> mat)
    : material(std::move(mat)) {
  setMesh(std::move(m));
}

void SkinnedMeshView::setMesh(std::shared_ptr<const MeshData> m) {
  mesh_ = std::move(m);
  weights_.assign(mesh_ ? mesh_->blendShapes.size() : 0, 0.0f);
  dirty_ = true;
  ++version_;
}

int SkinnedMeshView::blendShapeCount() const { return static_cast<int>(weights_.size()); }

void SkinnedMeshView::checkIndex(int index) const {
  if (index < 0 || index >= blendShapeCount())
    throw IndexOutOfRangeError("Blend shape index " + std::to_string(index) + " is out of range on " + describe() +
                               " (it has " + std::to_string(blendShapeCount()) + ").");
}

float SkinnedMeshView::blendShapeWeight(int index) const {
  checkIndex(index);
  return weights_[index];
}

void SkinnedMeshView::setBlendShapeWeight(int index, float weight) {
  checkIndex(index);
  if (weights_[index] == weight) return;
  weights_[index] = weight;
  dirty_ = true;
  ++version_;
}

int SkinnedMeshView::blendShapeIndex(const std::string& name) const {
  if (!mesh_) return -1;
  for (size_t i = 0; i < mesh_->blendShapes.size(); ++i)
    if (mesh_->blendShapes[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const MeshData> SkinnedMeshView::meshData() const {
  if (!dirty_) return morphed_;
  dirty_ = false;
  bool any = std::any_of(weights_.begin(), weights_.end(), [](float w) { return w != 0.0f; });
  if (!mesh_ || !any) {
    morphed_ = mesh_;
    return morphed_;
  }
  auto out = std::make_shared<MeshData>(*mesh_);
  out->blendShapes.clear();
  const size_t n = out->positions.size();
  for (size_t s = 0; s < weights_.size(); ++s) {
    float w = weights_[s] / 100.0f;
    if (w == 0.0f) continue;
    const BlendShape& shape = mesh_->blendShapes[s];
    // A shape authored with fewer deltas than vertices moves only those it has.
    for (size_t i = 0; i < std::min(n, shape.deltaPositions.size()); ++i) out->positions[i] += shape.deltaPositions[i] * w;
    for (size_t i = 0; i < std::min(out->normals.size(), shape.deltaNormals.size()); ++i)
      out->normals[i] += shape.deltaNormals[i] * w;
  }
  if (!mesh_->blendShapes.empty())
    for (Vector3& nrm : out->normals) nrm = nrm.normalized();
  morphed_ = std::move(out);
  return morphed_;
}

}  // namespace sky
