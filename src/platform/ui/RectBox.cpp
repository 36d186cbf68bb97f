/*
 * Works out widget rectangles by walking up the parents on each call; nothing is cached. Sizes
 * come down from the nearest canvas, or from a zero size where no parent is left. The position
 * lives only in the transform, so anchored positions are converted to and from it, and the corner
 * and hit queries build on the same extent.
 */
#include "platform/ui/RectBox.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace sky {

BoxGeometry BoxGeometry::of(const Transform& t) {
  BoxGeometry g;
  if (const RectBox* b = t.object().component<RectBox>()) {
    g.anchorMin = b->anchorMin;
    g.anchorMax = b->anchorMax;
    g.pivot = b->pivot;
    g.sizeDelta = b->sizeDelta;
  }
  return g;
}

Vector2 BoxGeometry::referenceIn(Vector2 parentSize, Vector2 parentPivot) const {
  Vector2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
  // The pivot picks the point between the two anchors. With a parent 200 wide and pivoted at 0.5,
  // its left edge is at -100; anchors 0 and 1 with a pivot of 0.25 give 0.25, so the reference x
  // is -50.
  Vector2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x, anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
  return {parentMin.x + a.x * parentSize.x, parentMin.y + a.y * parentSize.y};
}

BoxExtent boxExtent(const Transform& t) {
  // Ends the recursion, and comes before any RectBox on the same object is looked at. The zero
  // pivot puts the canvas's local origin at its lower-left corner.
  if (const Canvas* c = t.object().component<Canvas>()) return {c->size(), {0, 0}};
  const Transform* parent = t.parent();
  BoxGeometry g = BoxGeometry::of(t);
  Vector2 parentSize = parent ? boxExtent(*parent).size : Vector2{};
  return {g.sizeIn(parentSize), g.pivot};
}

static Vector2 parentReference(const Transform& t, const BoxGeometry& g) {
  const Transform* parent = t.parent();
  if (!parent) return {};
  BoxExtent pe = boxExtent(*parent);
  return g.referenceIn(pe.size, pe.pivot);
}

Vector2 RectBox::anchoredPosition() const {
  Vector3 p = transform().localPosition();
  Vector2 ref = parentReference(transform(), BoxGeometry::of(transform()));
  return {p.x - ref.x, p.y - ref.y};
}

void RectBox::setAnchoredPosition(Vector2 a) {
  Vector3 p = transform().localPosition();
  Vector2 ref = parentReference(transform(), BoxGeometry::of(transform()));
  transform().setLocalPosition({ref.x + a.x, ref.y + a.y, p.z});
}

Vector2 RectBox::size() const { return boxExtent(transform()).size; }

void RectBox::setSize(Vector2 s) {
  Vector2 now = size();
  // The anchors' span stays as it is, so the difference goes wholly into sizeDelta: a span of 300
  // with -20 is 280, and asking for 250 leaves -50.
  sizeDelta = sizeDelta + (s - now);
}

std::array<Vector2, 4> worldCorners(const Transform& t) {
  BoxExtent e = boxExtent(t);
  Vector2 lo = e.localMin();
  Vector2 hi = lo + e.size;
  auto w = [&t](float x, float y) {
    Vector3 p = t.transformPoint({x, y, 0});
    return Vector2{p.x, p.y};
  };
  return {w(lo.x, lo.y), w(hi.x, lo.y), w(hi.x, hi.y), w(lo.x, hi.y)};
}

bool boxContains(const Transform& t, Vector2 worldPoint) {
  BoxExtent e = boxExtent(t);
  Vector3 local = t.inverseTransformPoint({worldPoint.x, worldPoint.y, t.position().z});
  Vector2 lo = e.localMin();
  // Edges count as inside, so a point on a shared edge is in both rectangles.
  return local.x >= lo.x && local.x <= lo.x + e.size.x && local.y >= lo.y && local.y <= lo.y + e.size.y;
}

}  // namespace sky
