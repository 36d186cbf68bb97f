// Canvas: the root of a user-interface tree, in reference pixels 1080 wide.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace sky {

/// The root of a user interface drawn over the 3D view. Its rectangle is 1080 reference pixels wide
/// and as tall as the screen's aspect makes it, with its origin at the bottom-left corner of its
/// transform, y up; with the canvas at the world origin, widgets' world positions are canvas pixels.
class Canvas : public Component {
  SKY_COMPONENT(Canvas)

 public:
  static constexpr float ReferenceWidth = 1080.0f;
  /// Canvases draw in increasing order; equal orders in the order they were enabled.
  int sortOrder = 0;
  /// The canvas size the tree is authored for; anchored widgets are moved from it to the real size.
  Vector2 designSize{1080, 1920};

  /// The canvas size for a screen of `screen` pixels.
  static Vector2 sizeForScreen(Vector2 screen);
  /// Current size (the size it was last fitted to; the design size before the first fit).
  Vector2 size() const { return fitted_ ? size_ : designSize; }
  /// Refits the tree to a new canvas size, keeping every widget's anchored position.
  void fit(Vector2 size);

  void onEnabled() override;
  void onDisabled() override;
  /// The editor draws canvases too (as authored: it does not fit them, which would move their widgets).
  bool runsInAuthoring() const override { return true; }

 private:
  Vector2 size_;
  bool fitted_ = false;
};

}  // namespace sky
