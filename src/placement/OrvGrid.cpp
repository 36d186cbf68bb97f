/*
 * Turns the size of the box volume and either a spacing or a count per axis into a list of local
 * positions, then puts one copy of the template at each. A run clears the old copies, fills
 * positions and only then creates objects from that list, so the three steps depend on their
 * order. The frame hooks rebuild in authoring mode and switch the tool off in play.
 */
#include "placement/OrvGrid.h"

#include <algorithm>
#include <cmath>

#include "placement/PlacementMath.h"
#include "placement/PlacementVolume.h"
#include "placement/TemplateRun.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace skytoss {

using namespace sky;

sky::BoxCollider* OrvGrid::boxCollider() { return placementVolume(*this, _boxCollider); }

sky::BoxCollider& OrvGrid::requireBox() { return requirePlacementVolume(*this, _boxCollider); }

void OrvGrid::Run() {
  // Cleaning up comes before the template check, so a run without a Prefab still removes the old
  // copies and then throws.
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
  const Vector3 s = box.size, m = box.centre - s * 0.5f;
  Vector3 counts;
  if (UseCount) {
    for (int a = 0; a < 3; ++a) {
      Count[a] = std::isfinite(Count[a]) ? std::max(1.0f, std::trunc(Count[a])) : 1.0f;
      // N copies leave N - 1 gaps, so the outer ones sit on opposite faces: size 10 with Count 3
      // gives spacing 5 and offsets 0, 5 and 10. A single copy would divide by zero; its spacing
      // is just a filler, because index 0 never uses it.
      Padding[a] = Count[a] != 1.0f ? s[a] / (Count[a] - 1.0f) : s[a] + 1.0f;
    }
    counts = Count;
  } else {
    // A zero or non-finite spacing fits no count: that axis, and so the grid, gets no cells.
    for (int a = 0; a < 3; ++a)
      counts[a] = Padding[a] != 0.0f && std::isfinite(Padding[a]) ? s[a] / Padding[a] + 1.0f : 0.0f;
  }
  // Fractions are dropped: size 10 with Padding 4 gives 3.5, so 3 cells at 0, 4 and 8. An
  // oversized grid throws here, before memory is reserved.
  const GridCells cells = gridCells(counts, describe());
  std::vector<Vector3> out;
  if (cells.empty()) return out;
  out.reserve(cells.total());
  for (int x = 0; x < cells.x; ++x)
    for (int y = 0; y < cells.y; ++y)
      for (int z = 0; z < cells.z; ++z) {
        Vector3 p{m.x + Padding.x * static_cast<float>(x), m.y + Padding.y * static_cast<float>(y),
                  m.z + Padding.z * static_cast<float>(z)};
        p += jitter(RandomVariance);
        // Clamping follows the jitter, so a copy pushed past a face ends up on that face.
        out.push_back(clampIntoBox(p, m, s));
      }
  return out;
}

void OrvGrid::CreateObjects() {
  // This must precede the loop, or the new copies would be marked for destruction too.
  destroyChildrenAtEndOfFrame(object(), Prefab.tryGet());
  for (const Vector3& p : positions) {
    sky::SceneObject& copy = copyUnder(*Prefab, object());
    copy.transform().setLocalPosition(p);
    copy.transform().setLocalEulerAngles({0, 0, 0});
    gameObjects.emplace_back(&copy);
  }
}

void OrvGrid::onAuthoringReset() { ensurePlacementVolume(*this, _boxCollider); }

void OrvGrid::onFirstFrame() {
  // The hook also runs in authoring mode, where the tool has to stay enabled.
  if (!sky::applicationIsPlaying()) return;
  setEnabled(false);
  requireBox().setEnabled(false);
}

void OrvGrid::onFrame() {
  if (UpdateInRealTime && !sky::applicationIsPlaying()) Run();
}

void OrvGrid::registerType(sky::TypeRegistry& r) {
  r.component<OrvGrid>()
      .field("DestroyOnStart", &OrvGrid::DestroyOnStart)
      .hint("Destroy this component and the collider after we're done.")
      .field("Prefab", &OrvGrid::Prefab)
      .hint("The object to create.")
      .field("gameObjects", &OrvGrid::gameObjects)
      .hidden()
      .field("Padding", &OrvGrid::Padding)
      .hint("The distance between each object (use Count if you'd rather define a total number instead).")
      .field("RandomVariance", &OrvGrid::RandomVariance)
      .hint("[Optional] Random position variance.")
      .field("UseCount", &OrvGrid::UseCount)
      .hint("Use a total count instead of calculating via Padding.")
      .field("Count", &OrvGrid::Count)
      .hint("The total number of objects.")
      .field("UpdateInRealTime", &OrvGrid::UpdateInRealTime)
      .hint("Run automatically. (Right-click the script name to Run manually)")
      .command("Run", &OrvGrid::Run);
}

}  // namespace skytoss
