// Each ease against values worked out from the standard formulas.
#include <gtest/gtest.h>

#include "platform/tween/Ease.h"

namespace sky {
namespace {

// One table row: an ease with its expected outputs at inputs 0.25 and 0.5. The rows fill the
// fields by position, so their order here matters.
struct EaseCase {
  Ease ease;
  float quarter;  // Skip: not checked
  float half;
};

// Lies far outside the range of the curves, so it cannot pass for a real expectation. The exact
// comparison with it works because rows copy this same constant.
constexpr float Skip = -1e9f;

// An Out value at one half is 1 minus its In value, for example 0.75 against 0.25 for Quad. An
// InOut value at a quarter is usually half the In value at one half, as 0.125 is for Quad, but
// Back and Elastic do not follow this.
const EaseCase Cases[] = {
    {Ease::Linear, 0.25f, 0.5f},
    {Ease::InSine, Skip, 0.292893219f},      {Ease::OutSine, Skip, 0.707106781f},
    {Ease::InOutSine, 0.146446609f, 0.5f},
    {Ease::InQuad, Skip, 0.25f},             {Ease::OutQuad, Skip, 0.75f},       {Ease::InOutQuad, 0.125f, 0.5f},
    {Ease::InCubic, Skip, 0.125f},           {Ease::OutCubic, Skip, 0.875f},     {Ease::InOutCubic, 0.0625f, 0.5f},
    {Ease::InQuart, Skip, 0.0625f},          {Ease::OutQuart, Skip, 0.9375f},    {Ease::InOutQuart, 0.03125f, 0.5f},
    {Ease::InQuint, Skip, 0.03125f},         {Ease::OutQuint, Skip, 0.96875f},   {Ease::InOutQuint, 0.015625f, 0.5f},
    {Ease::InExpo, Skip, 0.03125f},          {Ease::OutExpo, Skip, 0.96875f},    {Ease::InOutExpo, 0.015625f, 0.5f},
    {Ease::InCirc, Skip, 0.133974596f},      {Ease::OutCirc, Skip, 0.866025404f},
    {Ease::InOutCirc, 0.0669872981f, 0.5f},
    {Ease::InBack, Skip, -0.0876975f},       {Ease::OutBack, Skip, 1.0876975f},
    {Ease::InOutBack, -0.0996818437f, 0.5f},
    {Ease::InElastic, Skip, -0.015625f},     {Ease::OutElastic, Skip, 1.015625f},
    {Ease::InOutElastic, 0.0119694444f, 0.5f},
    {Ease::InBounce, Skip, 0.234375f},       {Ease::OutBounce, Skip, 0.765625f},
    {Ease::InOutBounce, 0.1171875f, 0.5f},
};

TEST(Ease, MatchesTheStandardCurvesAtZeroHalfAndOne) {
  // Linear plus ten families of three. A dropped row fails here, and a new row needs this number
  // changed.
  EXPECT_EQ(std::size(Cases), 31u);
  for (const EaseCase& c : Cases) {
    SCOPED_TRACE(easeName(c.ease));
    EXPECT_NEAR(evaluateEase(c.ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.half, 1e-5f);
    EXPECT_NEAR(evaluateEase(c.ease, 1.0f), 1.0f, 1e-6f);
    if (c.quarter != Skip) {
      EXPECT_NEAR(evaluateEase(c.ease, 0.25f), c.quarter, 1e-5f);
    }
  }
}

TEST(Ease, DefaultIsOutQuadAndNamesRoundTrip) {
  EXPECT_EQ(DefaultEase, Ease::OutQuad);
  // The round trip also needs distinct names: two eases sharing one could not both be found again.
  for (const EaseCase& c : Cases) EXPECT_EQ(easeFromName(easeName(c.ease)), c.ease);
  EXPECT_FALSE(easeFromName("Wobbly").has_value());
}

}  // namespace
}  // namespace sky
