// RoadStrip: the mesh strip laid along a road's spline points, as wide as the road.
#pragma once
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
  /// Rebuilds the mesh from the road's current spline points.
  void Rebuild();

  void onCreated() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
