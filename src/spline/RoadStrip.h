// RoadStrip: the mesh strip laid along a road's spline points, as wide as the road.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/MeshData.h"
#include "spline/MeshDataHolder.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Builds the strip from a holder's spline points into the MeshView of its own object.
class RoadStrip : public sky::Component {
  SKY_COMPONENT(RoadStrip)

 public:
  /// The road; empty means the holder on this object.
  sky::Ref<MeshDataHolder> road;
  /// Texture repeats per unit of length along the road.
  float uvPerUnit = 0.1f;

  /// Side vertices MeshWidth/2 to each side of every spline point, in this object's local space.
  static std::shared_ptr<sky::MeshData> BuildStrip(const MeshDataHolder& holder, const sky::Transform& space,
                                                   float uvPerUnit);
  /// The same into `mesh`, whose arrays are reused.
  static void BuildStrip(const MeshDataHolder& holder, const sky::Transform& space, float uvPerUnit,
                         sky::MeshData& mesh);
  /// Rebuilds the mesh from the road's current spline points.
  void Rebuild();

  void onCreated() override;
  /// The editor shows the strip the game will lay: built at load there too, and again when the road or
  /// the object's placement changes. The game builds it once, at creation.
  bool runsInAuthoring() const override { return true; }
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  uint64_t builtFrom_ = 0;  // a digest of what the last build read
  uint64_t inputsDigest(const MeshDataHolder* holder) const;
};

}  // namespace skytoss
