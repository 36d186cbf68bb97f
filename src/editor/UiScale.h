// UiScale: how large the editor's interface is drawn on a display, and at what resolution its text is made.
#pragma once
#include <algorithm>
#include <cmath>

namespace skytoss::editor {

/// The editor's interface scale on one window.
struct UiScale {
  /// Window units per unit of the editor's own layout: panels, spacing and text grow by it.
  float layout = 1;
  /// Drawable pixels per window unit (2 on a display that doubles pixels behind the window's back).
  float pixels = 1;
  /// The pixels a unit of layout covers: text is rasterised at this size, so it stays sharp.
  float fontPixels() const { return layout * pixels; }
};

/// The lowest and highest layout scale the setting takes.
inline constexpr float kLeastUiScale = 0.5f, kMostUiScale = 4.0f;

/// The scale for a window of `windowW` x `windowH` units whose drawable is `drawableW` x `drawableH` pixels,
/// on a display of `displayDpi` dots an inch (0 when unknown). `chosen` > 0 (the user's setting) gives the
/// layout scale, within 0.5..4; otherwise it comes from the display, in quarter steps and never below 1.
inline UiScale uiScaleFor(int windowW, int windowH, int drawableW, int drawableH, float displayDpi, float chosen) {
  UiScale s;
  if (windowW > 0 && windowH > 0 && drawableW > 0 && drawableH > 0) {
    const float across = static_cast<float>(drawableW) / static_cast<float>(windowW);
    const float down = static_cast<float>(drawableH) / static_cast<float>(windowH);
    s.pixels = std::clamp(std::min(across, down), 1.0f, 8.0f);
  }
  if (chosen > 0 && std::isfinite(chosen)) {
    s.layout = std::clamp(chosen, kLeastUiScale, kMostUiScale);
  } else if (displayDpi > 0 && std::isfinite(displayDpi)) {
    // The display's dots count in drawable pixels; the window's units already hold `pixels` of them.
    const float perUnit = displayDpi / s.pixels / 96.0f;
    s.layout = std::clamp(std::round(perUnit * 4.0f) / 4.0f, 1.0f, kMostUiScale);
  }
  return s;
}

}  // namespace skytoss::editor
