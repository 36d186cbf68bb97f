/*
 * Fills the object's box collider with a regular grid of template copies. A run removes the old
 * copies, works out the cell positions from either a count or a spacing per axis, keeps them in a
 * list and makes one copy per entry. Count mode writes its results back into the public fields, so
 * computing positions also changes the component's settings. Automatic rebuilds happen in
 * authoring mode only.
 */
#include "placement/OrvGrid.h"

#include <algorithm>
#include <cmath>

#include "placement/PlacementMath.h"
#include "placement/TemplateRun.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace skytoss {

using namespace sky;

sky::BoxCollider* OrvGrid::boxCollider() {
  if (sky::BoxCollider* b = _boxCollider.tryGet()) return b;
  auto* box = dynamic_cast<sky::BoxCollider*>(object().component<sky::Collider>());
  _boxCollider = box;
  return box;
}

sky::BoxCollider& OrvGrid::requireBox() {
  if (sky::BoxCollider* b = boxCollider()) return *b;
  throw sky::MissingObjectError(describe() + " needs a BoxCollider on its object.");
}

void OrvGrid::Run() {
  removePreviousCopies(object(), gameObjects, Prefab.tryGet());
  if (!Prefab) throw sky::MissingObjectError(kMissingPrefabMessage);
  positions = CreatePositions();
  CreateObjects();
  if (DestroyOnStart && sky::applicationIsPlaying()) {
    sky::destroyAtEndOfFrame(requireBox());
    sky::destroyAtEndOfFrame(*this);
  }
}

std::vector<Vector3> OrvGrid::CreatePositions() {
  sky::BoxCollider& box = requireBox();
  // m is the box's lowest corner in local space: centre 0 and size 10 give -5, and cells are laid
  // out upwards from there.
  const Vector3 s = box.size, m = box.centre - s * 0.5f;
  Vector3 counts;
  if (UseCount) {
    for (int a = 0; a < 3; ++a) {
      Count[a] = std::isfinite(Count[a]) ? std::max(1.0f, std::trunc(Count[a])) : 1.0f;
      // The first and last cells sit on opposite faces: size 10 and Count 3 give a spacing of 5,
      // with cells at 0, 5 and 10 from the corner. A count of 1 would divide by zero, so it gets a
      // spacing longer than the box; its one cell stays at the low corner.
      Padding[a] = Count[a] != 1.0f ? s[a] / (Count[a] - 1.0f) : s[a] + 1.0f;
    }
    counts = Count;
  } else {
    // A zero or non-finite spacing fits no count: that axis, and so the grid, gets no cells.
    for (int a = 0; a < 3; ++a)
      counts[a] = Padding[a] != 0.0f && std::isfinite(Padding[a]) ? s[a] / Padding[a] + 1.0f : 0.0f;
  }
  const int cx = wholeCount(counts.x), cy = wholeCount(counts.y), cz = wholeCount(counts.z);
  std::vector<Vector3> out;
  if (cx < 1 || cy < 1 || cz < 1) return out;
  checkCellLimit(cx, cy, cz, describe());
  // The factors are widened before multiplying, because the product of three int counts could
  // overflow int.
  out.reserve(static_cast<size_t>(cx) * static_cast<size_t>(cy) * static_cast<size_t>(cz));
  for (int x = 0; x < cx; ++x)
    for (int y = 0; y < cy; ++y)
      for (int z = 0; z < cz; ++z) {
        Vector3 p{m.x + Padding.x * static_cast<float>(x), m.y + Padding.y * static_cast<float>(y),
                  m.z + Padding.z * static_cast<float>(z)};
        p += jitter(RandomVariance);
        // Clamping comes after the jitter, so cells on a face can move only inwards or along it.
        for (int a = 0; a < 3; ++a) p[a] = std::clamp(p[a], m[a], m[a] + s[a]);
        out.push_back(p);
      }
  return out;
}

void OrvGrid::CreateObjects() {
  // The sweep over existing children must precede the loop, or it would meet the new copies too.
  destroyChildrenAtEndOfFrame(object(), Prefab.tryGet());
  for (const Vector3& p : positions) {
    sky::SceneObject& copy = copyUnder(*Prefab, object());
    copy.transform().setLocalPosition(p);
    copy.transform().setLocalEulerAngles({0, 0, 0});
    gameObjects.emplace_back(&copy);
  }
}

void OrvGrid::onAuthoringReset() {
  if (!boxCollider()) _boxCollider = &object().addComponent<sky::BoxCollider>();
}

void OrvGrid::onFirstFrame() {
  if (!sky::applicationIsPlaying()) return;
  // The component goes off before the box is looked up, so a missing box throws with the grid
  // already disabled.
  setEnabled(false);
  requireBox().setEnabled(false);
}

void OrvGrid::onFrame() {
  if (UpdateInRealTime && !sky::applicationIsPlaying()) Run();
}

void OrvGrid::registerType(sky::TypeRegistry& r) {
  r.component<OrvGrid>()
      .field("DestroyOnStart", &OrvGrid::DestroyOnStart)
      .field("Prefab", &OrvGrid::Prefab)
      .field("gameObjects", &OrvGrid::gameObjects)
      .field("Padding", &OrvGrid::Padding)
      .field("RandomVariance", &OrvGrid::RandomVariance)
      .field("UseCount", &OrvGrid::UseCount)
      .field("Count", &OrvGrid::Count)
      .field("UpdateInRealTime", &OrvGrid::UpdateInRealTime)
      .method("Run", &OrvGrid::Run);
}

}  // namespace skytoss
