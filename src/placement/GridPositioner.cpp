/*
 * Spreads the children of an object over a grid that fills a box volume. Count turns the authored
 * value into cells per axis, Spacing derives the gaps from that count, and CreatePositions
 * combines both into a list of local positions. ApplyPositioning then pairs children and positions
 * by index and takes each rotation from GetOrientation. No layout is stored: every call computes
 * it again from the box and the fields.
 */
#include "placement/GridPositioner.h"

#include <algorithm>
#include <cmath>

#include "placement/PlacementMath.h"
#include "placement/PlacementVolume.h"
#include "placement/TransformExtensions.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace skytoss {

using namespace sky;

std::vector<sky::Transform*> GridPositioner::Children() const {
  return TransformExtensions::GetChildrenTransforms(*this, IncludeInactive);
}

// Follows IncludeInactive, so the centring in CreatePositions counts the same children that
// ApplyPositioning places.
int GridPositioner::ChildCount() const { return static_cast<int>(Children().size()); }

sky::BoxCollider* GridPositioner::boxCollider() { return placementVolume(*this, _boxCollider); }

sky::BoxCollider& GridPositioner::requireBox() { return requirePlacementVolume(*this, _boxCollider); }

Vector3 GridPositioner::Count() {
  const Vector3 s = requireBox().size;
  Vector3 c;
  for (int a = 0; a < 3; ++a) {
    switch (m_PositionType) {
      case PositionType::Grid: c[a] = std::floor(PositionValue[a]); break;
      // Cells stand on both end faces, hence the + 1: size 10 at distance 2.5 gives 5 cells, and
      // at distance 3 gives floor(4.33) = 4.
      case PositionType::Distance:
        // A zero or non-finite distance gives no count: that axis holds no cells.
        c[a] = PositionValue[a] != 0.0f && std::isfinite(PositionValue[a]) ? std::floor(s[a] / PositionValue[a] + 1.0f)
                                                                           : 0.0f;
        // A very small distance can overflow the quotient to infinity, which also counts as no
        // cells.
        if (!std::isfinite(c[a])) c[a] = 0.0f;
        break;
      default: c[a] = 0.0f;
    }
  }
  return c;
}

// The gaps are stretched to reach both faces, so 4 cells over size 10 stand 3.33 apart even if the
// authored distance was 3. An axis with one cell or none gets 0, which avoids dividing by zero.
Vector3 GridPositioner::Spacing() {
  const Vector3 s = requireBox().size;
  const Vector3 c = Count();
  Vector3 out;
  for (int a = 0; a < 3; ++a) out[a] = c[a] > 1.0f ? s[a] / (c[a] - 1.0f) : 0.0f;
  return out;
}

// Count is not const because the box lookup may fill the cached reference, hence the cast.
int GridPositioner::TotalCount() const {
  const Vector3 c = const_cast<GridPositioner*>(this)->Count();
  return wholeCount(c.x * c.y * c.z);
}

std::vector<Vector3> GridPositioner::CreatePositions() {
  sky::BoxCollider& box = requireBox();
  const Vector3 s = box.size, h = s * 0.5f, m = box.centre - h;
  const Vector3 count = Count(), sp = Spacing();
  const GridCells cells = gridCells(count, describe());
  const int cx = cells.x, cy = cells.y, cz = cells.z;
  std::vector<Vector3> out;
  if (cells.empty()) return out;
  const float n = static_cast<float>(ChildCount());
  const Vector3 r = RandomPositionOffset;

  // Moves the used layers to the middle of the box. With height 4, 3 layers of 9 cells and 12
  // children, 2 layers are used and the offset is 2 * (1 - 1/2) = 1, so they stand at 1 and 3
  // instead of 0 and 2.
  float yOff = 0;
  if (cy >= 2) {
    const float layers = std::ceil(n / static_cast<float>(cx * cz));
    yOff = h.y * (1.0f - (layers - 1.0f) / static_cast<float>(cy - 1));
  }
  out.reserve(cells.total());
  // Cells in the rows already finished; n - passed is the number of children still to be placed.
  float passed = 0;
  for (int y = 0; y < cy; ++y) {
    float zOff = 0;
    if (cz >= 2) {
      // The upper limit keeps children of later layers out of this layer's row count; the lower
      // one holds it at 0 once the children have run out.
      const float inLayer = std::clamp(n - passed, 0.0f, static_cast<float>(cx * cz));
      const float rows = std::ceil(inLayer / static_cast<float>(cx));
      zOff = h.z * (1.0f - (rows - 1.0f) / static_cast<float>(cz - 1));
    }
    for (int z = 0; z < cz; ++z) {
      float xOff = 0;
      if (cx >= 2) {
        // A last row of 2 children in 4 columns over width 6 gets 3 * (1 - 1/3) = 2, which puts
        // them at 2 and 4.
        const float inRow = std::clamp(n - passed, 0.0f, static_cast<float>(cx));
        xOff = h.x * (1.0f - (inRow - 1.0f) / static_cast<float>(cx - 1));
      }
      for (int x = 0; x < cx; ++x) {
        const Vector3 cell{sp.x * static_cast<float>(x), sp.y * static_cast<float>(y), sp.z * static_cast<float>(z)};
        const Vector3 j = jitter(r);
        const Vector3 offset = CenterPositions ? Vector3{xOff, yOff, zOff} : Vector3{};
        Vector3 p = m + offset + cell + j;
        // Clamping comes last so that it also covers the shift from centring and jitter.
        out.push_back(ClampWithinBounds ? clampIntoBox(p, m, s) : p);
      }
      passed += static_cast<float>(cx);
    }
  }
  return out;
}

// The indexes are not checked against Count, and each call draws new jitter.
Vector3 GridPositioner::GetPosition(int x, int y, int z) {
  sky::BoxCollider& box = requireBox();
  const Vector3 m = box.centre - box.size * 0.5f;
  const Vector3 sp = Spacing();
  return m + Vector3{sp.x * static_cast<float>(x), sp.y * static_cast<float>(y), sp.z * static_cast<float>(z)} +
         jitter(RandomPositionOffset);
}

Vector3 GridPositioner::GetOrientation(int i) const {
  switch (m_OrientationType) {
    // Handing back the child's current angles makes ApplyPositioning write what was already there.
    case OrientationType::None: {
      const auto children = Children();
      return checkedAt(children, i, *this, "children")->localEulerAngles();
    }
    case OrientationType::Fixed: return OrientationValue;
    case OrientationType::Incremental: return OrientationValue * static_cast<float>(i);
    default: return {};
  }
}

void GridPositioner::ApplyPositioning() {
  const auto children = Children();
  const std::vector<Vector3> positions = CreatePositions();
  // Tested before the check for an empty grid, so an object without children is no error.
  if (children.empty()) return;
  // Without a single cell there is no last place to fall back to; leave every child where it is.
  if (positions.empty())
    throw sky::IndexOutOfRangeError(describe() + ": the grid has no cells for its " +
                                    std::to_string(children.size()) + " children.");
  // Children beyond the last cell share its position: with 4 cells and 6 children, indexes 3, 4
  // and 5 end up in the same place.
  for (size_t i = 0; i < children.size(); ++i) {
    children[i]->setLocalPosition(i < positions.size() ? positions[i] : positions.back());
    children[i]->setLocalEulerAngles(GetOrientation(static_cast<int>(i)));
  }
}

void GridPositioner::onAuthoringReset() { ensurePlacementVolume(*this, _boxCollider).trigger = true; }

// Needed because this component also runs in authoring mode, where the box stays enabled.
void GridPositioner::onFirstFrame() {
  if (sky::applicationIsPlaying()) requireBox().setEnabled(false);
}

void GridPositioner::onFrame() {
  if (m_UpdateInRealtime) ApplyPositioning();
}

// The names lists follow the numeric enum values, so both have to change together.
void GridPositioner::registerType(sky::TypeRegistry& r) {
  r.component<GridPositioner>()
      .field("m_UpdateInRealtime", &GridPositioner::m_UpdateInRealtime)
      .hint("Lay the children out again every frame while editing.")
      .group("Positioning")
      .field("m_PositionType", &GridPositioner::m_PositionType)
      .names({"Grid", "Distance"})
      .hint("Grid: the value is the number of cells per axis. Distance: it is the spacing between cells.")
      .field("PositionValue", &GridPositioner::PositionValue)
      .hint("Cells per axis (Grid, fractions dropped) or the spacing between cells per axis (Distance).")
      .field("RandomPositionOffset", &GridPositioner::RandomPositionOffset)
      .hint("Random jitter per axis: each position moves by up to this much either way.")
      .group("Orientation")
      .field("m_OrientationType", &GridPositioner::m_OrientationType)
      .names({"None", "Fixed", "Incremental"})
      .hint("How each child is turned: left alone, a fixed rotation, or a step per child.")
      .field("OrientationValue", &GridPositioner::OrientationValue)
      .hint("The fixed rotation, or the rotation step per child, in degrees.")
      .field("RandomOrientationOffset", &GridPositioner::RandomOrientationOffset)
      .hint("Rotation jitter limits; kept for the layout, the grid does not apply it.")
      .group("Ordering")
      .field("m_OrderType", &GridPositioner::m_OrderType)
      .names({"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"})
      .hint("Axis order of the fill; kept for the layout, the grid does not apply it.")
      .field("Reverse", &GridPositioner::Reverse)
      .hint("Fill in reverse; kept for the layout, the grid does not apply it.")
      .field("CenterPositions", &GridPositioner::CenterPositions)
      .hint("Centre partly filled rows and layers inside the box.")
      .field("IncludeInactive", &GridPositioner::IncludeInactive)
      .hint("Count and place inactive children too.")
      .field("ClampWithinBounds", &GridPositioner::ClampWithinBounds)
      .hint("Keep every position inside the box.")
      .command("Apply", &GridPositioner::ApplyPositioning);
}

}  // namespace skytoss
