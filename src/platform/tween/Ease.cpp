/*
 * Turns linear progress into eased progress with closed formulas, and maps eases to their names
 * and back. evaluateEase settles both ends first, then picks a formula by ease; the polynomial and
 * bounce families share small helpers, with the in and in-out forms of bounce built from the out
 * form. One table serves both name lookups. Nothing here keeps state between calls.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>

namespace sky {
namespace {

constexpr float Pi = 3.14159265358979f;

float power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}
float inPow(float t, int n) { return power(t, n); }
// The in curve turned about the centre: for n = 3, t = 0.25 gives 1 - 0.75^3 = 0.578.
float outPow(float t, int n) { return 1 - power(1 - t, n); }
float inOutPow(float t, int n) {
  // The factor 2^(n-1) makes the halves meet at 0.5: for n = 3, 4 * 0.5^3 = 0.5, and the second
  // half starts at 1 - 1/2.
  return t < 0.5f ? power(2.0f, n - 1) * power(t, n) : 1 - power(-2 * t + 2, n) / 2;
}

float outBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
  if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

struct Named {
  Ease ease;
  const char* name;
};
// The size must match the number of entries: a spare slot would hold a null name, which
// easeFromName would then compare.
constexpr std::array<Named, 31> Names{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"}, {Ease::OutSine, "OutSine"}, {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"}, {Ease::OutQuad, "OutQuad"}, {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"}, {Ease::OutCubic, "OutCubic"}, {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"}, {Ease::OutQuart, "OutQuart"}, {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"}, {Ease::OutQuint, "OutQuint"}, {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"}, {Ease::OutExpo, "OutExpo"}, {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"}, {Ease::OutCirc, "OutCirc"}, {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"}, {Ease::OutBack, "OutBack"}, {Ease::InOutBack, "InOutBack"},
    {Ease::InElastic, "InElastic"}, {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"}, {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

float evaluateEase(Ease ease, float t) {
  // The ends are returned exactly because some formulas miss them: InExpo at 0 would give 2^-10,
  // about 0.001. It also keeps the square roots below from negative arguments.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float c1 = BackOvershoot;
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1;
  // These set the elastic wave length: c4 repeats every 0.3 of t, c5 every 4.5 / 20 = 0.225.
  constexpr float c4 = 2 * Pi / 3;
  constexpr float c5 = 2 * Pi / 4.5f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * Pi / 2);
    case Ease::OutSine: return std::sin(t * Pi / 2);
    case Ease::InOutSine: return -(std::cos(Pi * t) - 1) / 2;
    case Ease::InQuad: return inPow(t, 2);
    case Ease::OutQuad: return outPow(t, 2);
    case Ease::InOutQuad: return inOutPow(t, 2);
    case Ease::InCubic: return inPow(t, 3);
    case Ease::OutCubic: return outPow(t, 3);
    case Ease::InOutCubic: return inOutPow(t, 3);
    case Ease::InQuart: return inPow(t, 4);
    case Ease::OutQuart: return outPow(t, 4);
    case Ease::InOutQuart: return inOutPow(t, 4);
    case Ease::InQuint: return inPow(t, 5);
    case Ease::OutQuint: return outPow(t, 5);
    case Ease::InOutQuint: return inOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - power(-2 * t + 2, 2)) + 1) / 2;
    // The subtracted square wins early on, so the curve first backs away: t = 0.5 gives 0.338 -
    // 0.425 = -0.088.
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * power(t - 1, 3) + c1 * power(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5f ? (power(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (power(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    // Each half runs a whole bounce at half height: t = 0.25 gives (1 - outBounce(0.5)) / 2 =
    // 0.117.
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value that is none of the enumerators; it moves linearly, matching the name
  // easeName gives it.
  return t;
}

const char* easeName(Ease ease) {
  for (const Named& n : Names)
    if (n.ease == ease) return n.name;
  return "Linear";
}

std::optional<Ease> easeFromName(std::string_view name) {
  // The match is exact, including case; any other text gives an empty optional.
  for (const Named& n : Names)
    if (name == n.name) return n.ease;
  return std::nullopt;
}

}  // namespace sky
