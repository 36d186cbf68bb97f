// Easing curves: how a tween's progress maps to the fraction of the way it has moved.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace sky {

/// The standard easing curves; each family in, out and in-out.
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

/// The ease a tween gets when none is chosen.
inline constexpr Ease DefaultEase = Ease::OutQuad;

/// Overshoot of the back curves.
inline constexpr float BackOvershoot = 1.70158f;

/// The eased fraction for progress t in [0, 1]; back and elastic leave [0, 1] on the way.
float evaluateEase(Ease ease, float t);

/// The ease's authored name ("Linear", "InOutQuad", ...).
const char* easeName(Ease ease);
/// The ease with an authored name, if there is one.
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace sky
