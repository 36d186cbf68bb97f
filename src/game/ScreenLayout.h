// ScreenLayout: where the gauge, the characters and the open panels stand on screen, and whether they
// collide; the desktop tests and the web page's status read the same layout.
#pragma once
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/PlayArea.h"

namespace sky {
class Runtime;
}

namespace skytoss {

/// A rectangle on screen in pixels of the play area, origin bottom-left, with the colours it is drawn in.
struct ScreenRect {
  std::string name;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<sky::Color> colours;
  bool modal = false;  ///< shown on a panel that dims the screen: it may cover the 3D view, not the gauge
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool overlaps(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

/// What is on screen now.
struct ScreenLayout {
  sky::Vector2 output;  ///< the whole drawable, the sides included
  sky::PlayArea play;   ///< where the game draws; rectangles are in its pixels
  bool hasGauge = false, hasStrong = false, hasFlyer = false;
  ScreenRect gauge, strong, flyer;  ///< the projected bounds of their drawn meshes
  /// Every open panel and widget group of every canvas: the topmost objects under a canvas that do not
  /// stretch over all of it and draw something (a visible image or a text), each as the bounds of what
  /// it and its children draw. A stretched object (a dimming panel) is looked into instead; one moved
  /// wholly off screen is put away and left out.
  std::vector<ScreenRect> panels;
  const ScreenRect* panel(const std::string& name) const;
};

/// The layout of `rt`'s scenes as its renderer and user interface show them now.
ScreenLayout screenLayout(sky::Runtime& rt);

/// What is wrong with a layout, one line each: a rectangle outside the play area, a panel over the
/// gauge, a character or another panel. The reward card (modal, shown at the end) may cover the
/// characters; `ignore` names panels left out (transient effects such as flying coins).
std::vector<std::string> layoutFaults(const ScreenLayout& layout, const std::vector<std::string>& ignore = {});

}  // namespace skytoss
