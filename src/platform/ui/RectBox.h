// RectBox: a widget's rectangle, placed by anchors on its parent's rectangle and a pivot.
#pragma once
#include <array>

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace sky {

/// The rectangle of a user-interface object, in canvas pixels of its parent's space.
/// The object's Transform position is the pivot point; anchors are fractions of the parent's rectangle.
/// An object under a canvas without a RectBox behaves as one stretched over its parent.
class RectBox : public Component {
  SKY_COMPONENT(RectBox)

 public:
  Vector2 anchorMin{0.5f, 0.5f};  ///< lower-left anchor, fraction of the parent's rectangle
  Vector2 anchorMax{0.5f, 0.5f};  ///< upper-right anchor
  Vector2 pivot{0.5f, 0.5f};      ///< the point of this rectangle the transform position stands for
  Vector2 sizeDelta{100, 100};    ///< size added to the anchors' span (the whole size when anchors meet)

  /// Position of the pivot relative to the anchors' reference point (moves the transform).
  Vector2 anchoredPosition() const;
  void setAnchoredPosition(Vector2 p);
  /// Width and height in local units.
  Vector2 size() const;
  /// Sets the size by changing sizeDelta.
  void setSize(Vector2 s);
};

/// Layout of any object under a canvas, with or without a RectBox.
struct BoxGeometry {
  Vector2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, sizeDelta{0, 0};
  static BoxGeometry of(const Transform& t);
  /// Size for a parent of the given size.
  Vector2 sizeIn(Vector2 parentSize) const {
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  }
  /// The anchors' reference point in the parent's local space, for a parent of that size and pivot.
  Vector2 referenceIn(Vector2 parentSize, Vector2 parentPivot) const;
};

/// Size and pivot of an object's rectangle (the canvas's own rectangle for a canvas).
struct BoxExtent {
  Vector2 size;
  Vector2 pivot{0.5f, 0.5f};
  /// Lower-left corner relative to the pivot.
  Vector2 localMin() const { return {-pivot.x * size.x, -pivot.y * size.y}; }
};
/// The extent of an object's rectangle, worked out up its parents to the canvas.
BoxExtent boxExtent(const Transform& t);
/// The four corners of an object's rectangle in world (canvas) pixels: bottom-left, bottom-right,
/// top-right, top-left.
std::array<Vector2, 4> worldCorners(const Transform& t);
/// Whether a world (canvas) point lies inside an object's rectangle.
bool boxContains(const Transform& t, Vector2 worldPoint);

}  // namespace sky
