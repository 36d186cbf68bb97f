// IPositionable: what the two positioners share: a list of local places and a way to move the children there.
#pragma once
#include <vector>

#include "platform/math/Vector3.h"

namespace skytoss {

/// A layout of local positions applied to the children of the positioner's object.
class IPositionable {
 public:
  virtual ~IPositionable() = default;
  /// Whether the layout is re-applied every frame.
  virtual bool UpdateInRealtime() const = 0;
  /// The number of places the layout offers.
  virtual int TotalCount() const = 0;
  /// A new list of the layout's local positions.
  virtual std::vector<sky::Vector3> GetPositions() = 0;
  /// One position by index.
  virtual sky::Vector3 GetPosition(int i) = 0;
  /// Moves the children to the layout.
  virtual void ApplyPositioning() = 0;
};

}  // namespace skytoss
