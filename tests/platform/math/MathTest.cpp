/*
 * Checks the math types against worked values: rotations built from axis and angle, Euler angles
 * or a direction, then vectors, scalar helpers and number text. The rotation tests fix the
 * conventions first, namely which way a positive turn goes and in which order Euler angles apply,
 * and then test conversion back, angles between rotations and interpolation. Results are mostly
 * compared by applying the rotation to a vector or by a dot product, because two quaternions of
 * opposite sign are the same rotation. Exact comparison is kept for results that must be hit
 * precisely, such as clamped ends and zero fallbacks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/NumberText.h"
#include "platform/math/Quaternion.h"

using namespace sky;

namespace {
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << a.toString() << " vs " << b.toString();
  EXPECT_NEAR(a.y, b.y, eps) << a.toString() << " vs " << b.toString();
  EXPECT_NEAR(a.z, b.z, eps) << a.toString() << " vs " << b.toString();
}
}  // namespace

TEST(Rotation, QuarterTurnAboutUpTurnsForwardIntoRight) {
  // Fixes the sense of rotation: a positive turn about up takes +z to +x, and +x on to -z. A
  // flipped sign in angleAxis or in the product with a vector would swap right and left here.
  Quaternion q = Quaternion::angleAxis(90, Vector3::up());
  expectNear(q * Vector3::forward(), Vector3::right());
  expectNear(q * Vector3::right(), Vector3::back());
  expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), Vector3::right());
}

TEST(Rotation, WorkedDirections) {
  // A positive turn about z lifts +x towards +y: the 45 degree launch direction at heading 0.
  expectNear(Quaternion::euler(0, 0, 45) * Vector3::right(), {0.7071f, 0.7071f, 0});
  // Angle 0 lies on +z, 90 on +x (rotation about world up).
  expectNear(Quaternion::euler(0, 0, 0) * Vector3::forward(), {0, 0, 1});
  expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
  // A point turned to face +x has its side vertices along z.
  Quaternion facingX = Quaternion::lookRotation(Vector3::right(), Vector3::up());
  // Local right is up cross forward: (0,1,0) x (1,0,0) = (0,0,-1).
  expectNear(facingX * Vector3::right(), {0, 0, -1});
  expectNear(facingX * Vector3::left(), {0, 0, 1});
}

TEST(Rotation, EulerIsAppliedZThenXThenY) {
  Quaternion q = Quaternion::euler(30, 60, 45);
  // In a product the rightmost factor acts first, so this turns 45 about z, then 30 about x, then
  // 60 about y.
  Quaternion composed = Quaternion::angleAxis(60, Vector3::up()) * Quaternion::angleAxis(30, Vector3::right()) *
                        Quaternion::angleAxis(45, Vector3::forward());
  // The dot product of two unit quaternions is 1 or -1 when they are the same rotation, hence the
  // absolute value.
  EXPECT_NEAR(std::fabs(Quaternion::dot(q, composed)), 1.0f, 1e-6f);
}

TEST(Rotation, EulerRoundTrips) {
  // The cases sit close to the 0/360 seam, near the 90 degree pitch where y and z become hard to
  // tell apart, and at a pitch of 300, which is the same as -60.
  const Vector3 cases[] = {{0, 0, 0},     {10, 20, 30},   {359.5f, 0.5f, 359.9f}, {0, 359.99f, 0},
                           {80, 200, 10}, {300, 45, 270}, {0.001f, 0, 0},         {45, 90, 135}};
  for (const Vector3& e : cases) {
    Vector3 back = Quaternion::euler(e).eulerAngles();
    // The range is half open. Adding 360 to a tiny negative angle can round to exactly 360 in a
    // float, which these upper bounds reject.
    EXPECT_GE(back.x, 0); EXPECT_LT(back.x, 360);
    EXPECT_GE(back.y, 0); EXPECT_LT(back.y, 360);
    EXPECT_GE(back.z, 0); EXPECT_LT(back.z, 360);
    // Same rotation, whatever the representation.
    EXPECT_NEAR(std::fabs(Quaternion::dot(Quaternion::euler(back), Quaternion::euler(e))), 1.0f, 1e-5f)
        << e.toString() << " -> " << back.toString();
  }
  // With a pitch well inside 90 degrees the same three angles must come back, negative ones moved
  // up by 360: -10 becomes 350.
  expectNear(Quaternion::euler(10, 20, 30).eulerAngles(), {10, 20, 30}, 1e-3f);
  expectNear(Quaternion::euler(-10, -20, -30).eulerAngles(), {350, 340, 330}, 1e-3f);
}

TEST(Rotation, LookRotation) {
  // A zero vector gives no direction to face, so the result falls back to no rotation.
  EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
  Quaternion q = Quaternion::lookRotation({1, 0, 1}, Vector3::up());
  expectNear(q * Vector3::forward(), Vector3(1, 0, 1).normalized());
  // The right axis stays level, so the up hint has kept the rotation free of roll.
  EXPECT_NEAR(Vector3::dot(q * Vector3::right(), Vector3::up()), 0.0f, 1e-5f);
  // Forward parallel to the up hint still faces forward, with no NaN.
  Quaternion up = Quaternion::lookRotation(Vector3::up(), Vector3::up());
  expectNear(up * Vector3::forward(), Vector3::up());
  EXPECT_FALSE(std::isnan(up.w));
}

TEST(Rotation, AngleBetweenRotations) {
  EXPECT_EQ(Quaternion::angle(Quaternion::identity(), Quaternion::identity()), 0.0f);
  EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), Quaternion::euler(0, 90, 0)), 90.0f, 1e-3f);
  // Tiny angles count as equal: 0.05 degrees puts the dot product about 1e-7 below 1, close to the
  // limit of a float, and the answer must be exactly 0.
  EXPECT_EQ(Quaternion::angle(Quaternion::identity(), Quaternion::euler(0, 0.05f, 0)), 0.0f);
  // The same rotation with the opposite sign is 0 apart.
  Quaternion q = Quaternion::euler(0, 40, 0);
  EXPECT_NEAR(Quaternion::angle(q, {-q.x, -q.y, -q.z, -q.w}), 0.0f, 0.05f);  // float acos near 1
}

TEST(Rotation, InterpolationClampsTheFraction) {
  Quaternion a = Quaternion::identity(), b = Quaternion::euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::angle(Quaternion::slerp(a, b, 0.5f), Quaternion::euler(0, 45, 0)), 0, 1e-2f);
  // A fraction of 2 acts as 1 and, below, -1 acts as 0, so neither function runs past its ends.
  EXPECT_NEAR(Quaternion::angle(Quaternion::slerp(a, b, 2.0f), b), 0, 1e-2f);
  EXPECT_NEAR(Quaternion::angle(Quaternion::lerp(a, b, -1.0f), a), 0, 1e-2f);
  // Halfway, lerp and slerp agree by symmetry; at other fractions between the ends they may differ
  // slightly.
  EXPECT_NEAR(Quaternion::angle(Quaternion::lerp(a, b, 0.5f), Quaternion::euler(0, 45, 0)), 0, 1e-2f);
}

TEST(Vectors, NormalisationAndHelpers) {
  // Lengths of 1e-6 and 1e-5 are too short to give a direction and become zero, while 1e-4 below
  // still normalises to length 1. The cutoff lies between the last two.
  EXPECT_EQ(Vector3(0.000001f, 0, 0).normalized(), Vector3::zero());
  EXPECT_EQ(Vector3(0, 0, 0.00001f).normalized(), Vector3::zero());
  expectNear(Vector3(0, 0, 0.0001f).normalized(), Vector3::forward());
  EXPECT_NEAR(Vector3::angle(Vector3::up(), Vector3::right()), 90.0f, 1e-4f);
  expectNear(Vector3::lerp({0, 0, 0}, {10, 0, 0}, 1.5f), {10, 0, 0});
}

TEST(Mathf, Table) {
  EXPECT_EQ(Mathf::clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Mathf::clamp(-5, 0, 3), 0);
  EXPECT_NEAR(Mathf::repeat(370.0f, 360.0f), 10.0f, 1e-4f);
  // Wraps upwards, where fmod would keep the sign and return -10.
  EXPECT_NEAR(Mathf::repeat(-10.0f, 360.0f), 350.0f, 1e-4f);
  EXPECT_NEAR(Mathf::inverseLerp(10, 20, 15), 0.5f, 1e-6f);
  EXPECT_EQ(Mathf::inverseLerp(10, 20, 30), 1.0f);
  // An empty range has no fraction; the result is 0 instead of a division by zero.
  EXPECT_EQ(Mathf::inverseLerp(5, 5, 30), 0.0f);
  // Rounds towards minus infinity; a plain cast would give -1.
  EXPECT_EQ(Mathf::floorToInt(-1.5f), -2);
  EXPECT_EQ(Mathf::ceilToInt(1.2f), 2);
  // The signed short way round: 350 - 10 = 340, which is 20 degrees backwards.
  EXPECT_NEAR(Mathf::deltaAngle(10, 350), -20.0f, 1e-4f);
}

// Floats print with at most seven significant digits and no trailing zeros. 9999999 still fits in
// seven digits, while 10000000 needs eight and switches to 1E+07. On the small side 0.0001 stays
// plain and 0.00001 becomes 1E-05. Integers print in full.
TEST(NumberText, DefaultConversion) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{135.0f, "135"},         {135.5f, "135.5"},       {12345678.0f, "1.234568E+07"},
               {97.0f, "97"},           {0.5f, "0.5"},           {-3.25f, "-3.25"},
               {9999999.0f, "9999999"}, {10000000.0f, "1E+07"},  {1.0f / 3.0f, "0.3333333"},
               {0.0001f, "0.0001"},     {0.00001f, "1E-05"},     {1234.5678f, "1234.568"}};
  for (const Case& c : cases) EXPECT_EQ(toText(c.value), c.text) << c.value;
  EXPECT_EQ(toText(1234567), "1234567");
  EXPECT_EQ(toText(int64_t{-42}), "-42");
}
