/*
 * Stores blend-shape weights and produces the mesh they deform, computing it on request and
 * keeping it until the mesh pointer or the weights change. Index-based access is range checked
 * against the mesh, while the weight list may be shorter than the shape list.
 */
#include "platform/render/MeshView.h"

#include <algorithm>

#include "platform/core/Errors.h"

namespace sky {

int SkinnedMeshView::blendShapeCount() const { return mesh ? static_cast<int>(mesh->blendShapes.size()) : 0; }

void SkinnedMeshView::checkIndex(int index) const {
  if (index < 0 || index >= blendShapeCount())
    throw IndexOutOfRangeError("Blend shape index " + std::to_string(index) + " is out of range on " + describe() +
                               " (it has " + std::to_string(blendShapeCount()) + ").");
}

float SkinnedMeshView::blendShapeWeight(int index) const {
  checkIndex(index);
  return static_cast<size_t>(index) < weights.size() ? weights[index] : 0.0f;
}

void SkinnedMeshView::setBlendShapeWeight(int index, float weight) {
  checkIndex(index);
  // Grows only as far as needed: setting index 2 when one weight is stored adds a 0 for index 1.
  if (weights.size() <= static_cast<size_t>(index)) weights.resize(index + 1, 0.0f);
  weights[index] = weight;
}

int SkinnedMeshView::blendShapeIndex(const std::string& name) const {
  if (!mesh) return -1;
  for (size_t i = 0; i < mesh->blendShapes.size(); ++i)
    if (mesh->blendShapes[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const MeshData> SkinnedMeshView::meshData() const {
  // The mesh is compared by pointer, so edits inside the same MeshData do not cause a new morph.
  if (morphed_ && morphedFrom_ == mesh && morphedWeights_ == weights) return morphed_;
  morphedFrom_ = mesh;
  morphedWeights_ = weights;
  const size_t shapes = std::min(weights.size(), mesh ? mesh->blendShapes.size() : 0);
  bool any = std::any_of(weights.begin(), weights.begin() + shapes, [](float w) { return w != 0.0f; });
  // With nothing to apply, the source mesh itself is shared instead of copied.
  if (!mesh || !any) {
    morphed_ = mesh;
    return morphed_;
  }
  auto out = std::make_shared<MeshData>(*mesh);
  out->blendShapes.clear();
  const size_t n = out->positions.size();
  for (size_t s = 0; s < shapes; ++s) {
    // A weight of 50 adds half of each delta; values are not clamped, so 150 adds one and a half.
    float w = weights[s] / 100.0f;
    if (w == 0.0f) continue;
    const BlendShape& shape = mesh->blendShapes[s];
    // A shape authored with fewer deltas than vertices moves only those it has.
    for (size_t i = 0; i < std::min(n, shape.deltaPositions.size()); ++i) out->positions[i] += shape.deltaPositions[i] * w;
    for (size_t i = 0; i < std::min(out->normals.size(), shape.deltaNormals.size()); ++i)
      out->normals[i] += shape.deltaNormals[i] * w;
  }
  // Adding deltas changes the normals' lengths, so they are made unit length again once all shapes
  // are in.
  for (Vector3& nrm : out->normals) nrm = nrm.normalized();
  morphed_ = std::move(out);
  return morphed_;
}

}  // namespace sky
