/*
 * Checks vectors, quaternions, scalar helpers and colors against values worked out by hand. The
 * conventions they fix are x right, y up, z forward and angles in degrees, with positive yaw
 * turning forward towards right. Results that carry rounding are compared within a tolerance,
 * while exact comparison is kept for cases that must land on a value, such as clamping or a step
 * that reaches its target. Angles are compared through DeltaAngle and rotations through
 * ApproximatelyEqual, because one orientation can be written in several ways.
 */
#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// The stream operators let the macros and traces below print values when a check fails.
static std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

static std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

// On failure both arguments are evaluated a second time for the message, so they must have no side
// effects. A bare {x, y, z} cannot be passed, since the preprocessor would split it at the commas;
// write Vec3(x, y, z).
#define EXPECT_VEC3_NEAR(expected, actual, tol) \
    EXPECT_TRUE(ApproximatelyEqual((expected), (actual), (tol))) << "expected " << (expected) << " got " << (actual)
#define EXPECT_QUAT_NEAR(expected, actual, tol) \
    EXPECT_TRUE(ApproximatelyEqual((expected), (actual), (tol))) << "expected " << (expected) << " got " << (actual)

TEST(MathVec3, CrossDotAndNormalize) {
    EXPECT_EQ(Vec3::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
    EXPECT_EQ(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
    // 4 - 10 + 18 = 12.
    EXPECT_FLOAT_EQ(Vec3::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_VEC3_NEAR(Vec3(0.6f, 0, 0.8f), Vec3(3, 0, 4).Normalized(), 1e-6f);
    // A vector this short normalizes to zero instead of being scaled up from rounding noise; the
    // zero vector below must not cause a division by zero either.
    EXPECT_EQ(Vec3(1e-6f, 0, 0).Normalized(), Vec3::Zero());
    EXPECT_EQ(Vec2(0, 0).Normalized(), Vec2::Zero());
}

TEST(MathVec3, GeometryHelpers) {
    EXPECT_NEAR(Vec3::Angle(Vec3::Forward(), Vec3::Right()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle(Vec3::Forward(), Vec3::Back()), 180.0f, 1e-4f);
    // The angle is atan(0.001), about 0.0573 degrees. Its cosine is roughly 1 - 5e-7, just eight
    // or so float steps below 1, so an angle taken from acos in float would be too coarse for this
    // tolerance.
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {1, 0.001f, 0}), 0.0572958f, 1e-5f);
    // A zero vector has no direction; the angle is defined as 0 rather than NaN.
    EXPECT_EQ(Vec3::Angle(Vec3::Zero(), Vec3::Up()), 0.0f);
    // The sign follows the axis: about up, forward to right is positive, the same sense as
    // positive yaw.
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Left(), Vec3::Up()), -90.0f, 1e-4f);

    EXPECT_VEC3_NEAR(Vec3(1, 0, 0), Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 1), 1e-6f);
    // The target is nearer than the step, so the result is the target itself and can be compared
    // exactly.
    EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {0.5f, 0, 0}, 1), Vec3(0.5f, 0, 0));
    // The normal has length 2 on purpose, so the projection has to divide by its squared length:
    // 14 / 4 * 2 = 7 along y, which leaves (3, 0, 4).
    EXPECT_VEC3_NEAR(Vec3(3, 0, 4), Vec3::ProjectOnPlane({3, 7, 4}, {0, 2, 0}), 1e-6f);
    EXPECT_VEC3_NEAR(Vec3(0, 7, 0), Vec3::Project({3, 7, 4}, {0, 2, 0}), 1e-6f);
    EXPECT_VEC3_NEAR(Vec3(0, 0, 2), Vec3::ClampMagnitude({0, 0, 5}, 2), 1e-6f);
    EXPECT_EQ(Vec3::ClampMagnitude({0, 1, 0}, 2), Vec3(0, 1, 0));
    // Lerp cuts t = 1.5 down to 1 and stops at the end point; the unclamped form goes on to 1.5 *
    // (2, 4, 6) = (3, 6, 9).
    EXPECT_EQ(Vec3::Lerp({0, 0, 0}, {2, 4, 6}, 1.5f), Vec3(2, 4, 6));
    EXPECT_EQ(Vec3::LerpUnclamped({0, 0, 0}, {2, 4, 6}, 1.5f), Vec3(3, 6, 9));
}

// The allowed difference grows with the values: 0.5 at 100000 is 5e-6 of the value and passes,
// while 10 is 1e-4 of it and fails. A fixed tolerance could not accept 0.5 there and still reject
// 0.001 at 3.
TEST(MathVec3, ApproximatelyEqualIsRelativeForLargeValues) {
    EXPECT_TRUE(ApproximatelyEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.000005f)));
    EXPECT_FALSE(ApproximatelyEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.001f)));
    EXPECT_TRUE(ApproximatelyEqual(Vec3(100000, 0, 0), Vec3(100000.5f, 0, 0)));
    EXPECT_FALSE(ApproximatelyEqual(Vec3(100000, 0, 0), Vec3(100010, 0, 0)));
}

TEST(MathQuaternion, AxisConventions) {
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, Vec3::Forward(), Vec3::Forward()}, {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},
        {{0, 180, 0}, Vec3::Forward(), Vec3::Back()},  {{0, 270, 0}, Vec3::Forward(), Vec3::Left()},
        {{0, -90, 0}, Vec3::Forward(), Vec3::Left()},  {{90, 0, 0}, Vec3::Forward(), Vec3::Down()},  // pitch down
        {{0, 0, 90}, Vec3::Right(), Vec3::Up()},  // roll right side up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler);
        EXPECT_VEC3_NEAR(c.expected, Quaternion::Euler(c.euler) * c.input, 1e-6f);
    }
    float yaw = 30;
    Vec3 f = Quaternion::Euler(0, yaw, 0) * Vec3::Forward();
    // For yaw 30 this is about (0.5, 0, 0.866), which fixes both the direction of the turn and the
    // use of degrees.
    EXPECT_VEC3_NEAR(Vec3(std::sin(yaw * Mathf::Deg2Rad), 0, std::cos(yaw * Mathf::Deg2Rad)), f, 1e-6f);
}

TEST(MathQuaternion, EulerAppliesRollThenPitchThenYaw) {
    // Pitch 30 then yaw 60: forward tips down 30 and then swings towards +x.
    Vec3 expected{std::sin(60 * Mathf::Deg2Rad) * std::cos(30 * Mathf::Deg2Rad), -std::sin(30 * Mathf::Deg2Rad),
                  std::cos(60 * Mathf::Deg2Rad) * std::cos(30 * Mathf::Deg2Rad)};
    // The expected vector is about (0.75, -0.5, 0.433). With yaw before pitch, the y component
    // would differ.
    EXPECT_VEC3_NEAR(expected, Quaternion::Euler(30, 60, 0) * Vec3::Forward(), 1e-6f);
    EXPECT_VEC3_NEAR(Quaternion::Euler(0, 60, 0) * (Quaternion::Euler(30, 0, 0) * Vec3::Forward()),
                     Quaternion::Euler(30, 60, 0) * Vec3::Forward(), 1e-6f);
    // Roll comes before pitch: right rolls up, then the pitch turns up into forward.
    EXPECT_VEC3_NEAR(Vec3::Forward(), Quaternion::Euler(90, 0, 90) * Vec3::Right(), 1e-6f);
    // Roll comes before yaw: right rolls up, which the yaw leaves alone.
    EXPECT_VEC3_NEAR(Vec3::Up(), Quaternion::Euler(0, 90, 90) * Vec3::Right(), 1e-6f);
}

TEST(MathQuaternion, EulerAnglesRoundTrip) {
    // Canonical angles (pitch within ±90) come back as given, wrapped into [0, 360).
    const Vec3 canonical[] = {{0, 0, 0},      {30, 40, 50}, {-30, 200, 10}, {10, 350, 359}, {80, 0, 180},
                              {300, 90, 270}, {0, 180, 0},  {-89, 45, 0},   {45, -45, -45}};
    for (Vec3 e : canonical) {
        SCOPED_TRACE(testing::Message() << "euler " << e);
        Vec3 back = Quaternion::Euler(e).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
            // DeltaAngle ignores whole turns, so a pitch of -30 that comes back as 330 counts as
            // unchanged.
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], back[i]), 0.0f, 1e-2f);
        }
    }
    // Any angles, gimbal lock included, rebuild the same rotation.
    const Vec3 any[] = {{90, 0, 0},    {90, 30, 40}, {-90, 30, 40},   {270, 10, 20}, {89.99f, 10, 20},
                        {120, 10, 20}, {180, 0, 0},  {200, 300, 100}, {90.01f, 5, 5}};
    // Here single angles cannot be compared: (120, 10, 20) and (60, 190, 200) are the same
    // rotation, and at a pitch of 90 yaw and roll turn about the same line, so many pairs fit. The
    // check is therefore on the rebuilt quaternion.
    for (Vec3 e : any) {
        SCOPED_TRACE(testing::Message() << "euler " << e);
        Quaternion q = Quaternion::Euler(e);
        Vec3 back = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_QUAT_NEAR(q, Quaternion::Euler(back), 1e-4f);
    }
}

TEST(MathQuaternion, CompositionAppliesRightOperandFirst) {
    Quaternion yaw = Quaternion::Euler(0, 90, 0);
    Quaternion pitch = Quaternion::Euler(90, 0, 0);
    // Pitch first sends forward down, which yaw leaves; yaw first sends it right, which pitch leaves.
    EXPECT_VEC3_NEAR(Vec3::Down(), (yaw * pitch) * Vec3::Forward(), 1e-6f);
    EXPECT_VEC3_NEAR(Vec3::Right(), (pitch * yaw) * Vec3::Forward(), 1e-6f);

    Quaternion a = Quaternion::Euler(10, 20, 30);
    Quaternion b = Quaternion::Euler(-40, 170, 5);
    Vec3 v{1, -2, 0.5f};
    // Applying b and then a must match applying the product once; the inverse below then has to
    // undo a.
    EXPECT_VEC3_NEAR(a * (b * v), (a * b) * v, 1e-5f);
    EXPECT_VEC3_NEAR(v, Quaternion::Inverse(a) * (a * v), 1e-5f);
}

TEST(MathQuaternion, LookRotationFacesForward) {
    const Vec3 forwards[] = {Vec3::Forward(), Vec3::Back(), Vec3::Left(), {1, 2, 3},
                             {0, -0.2f, 5},   Vec3::Up(),   Vec3::Down(), {0, 1e-7f, 1}};
    // The list covers the awkward inputs too: straight up and down, where forward is parallel to
    // the default up, and a vector that is tilted by just 1e-7.
    for (Vec3 f : forwards) {
        SCOPED_TRACE(testing::Message() << "forward " << f);
        Quaternion q = Quaternion::LookRotation(f);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        EXPECT_VEC3_NEAR(f.Normalized(), q * Vec3::Forward(), 1e-5f);
        // Leaves out the vertical directions, for which "upright" has no meaning.
        if (std::fabs(f.Normalized().y) < 0.99f) {
            // Kept upright: no roll, up on the top side.
            EXPECT_NEAR((q * Vec3::Right()).y, 0.0f, 1e-5f);
            EXPECT_GT((q * Vec3::Up()).y, 0.0f);
        }
    }
    // With no direction to face, the result is the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vec3::Zero()), Quaternion::Identity());
    // A custom up: looking forward with +x as up rolls the right axis down.
    EXPECT_VEC3_NEAR(Vec3::Down(), Quaternion::LookRotation(Vec3::Forward(), Vec3::Right()) * Vec3::Right(), 1e-5f);
}

TEST(MathQuaternion, FromToAngleAxisAndInterpolation) {
    const Vec3 pairs[][2] = {{Vec3::Forward(), Vec3::Right()},
                             {{1, 2, 3}, {-3, 0, 1}},
                             {Vec3::Forward(), Vec3::Back()},
                             {Vec3::Right(), Vec3::Left()},
                             {Vec3::Up(), Vec3::Up()}};
    // For opposite vectors any perpendicular axis gives a valid half turn, so the test checks
    // where the vector ends up and not which rotation was chosen. Inputs need not have unit
    // length, hence the normalizing on both sides.
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << " -> " << p[1]);
        EXPECT_VEC3_NEAR(p[1].Normalized(), Quaternion::FromToRotation(p[0], p[1]) * p[0].Normalized(), 1e-5f);
    }

    Quaternion q = Quaternion::Euler(20, 250, -10);
    float degrees = 0;
    Vec3 axis;
    q.ToAngleAxis(degrees, axis);
    EXPECT_NEAR(axis.Magnitude(), 1.0f, 1e-5f);
    EXPECT_QUAT_NEAR(q, Quaternion::AngleAxis(degrees, axis), 1e-5f);

    Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), yaw90), 90.0f, 1e-3f);
    // A small angle has a quaternion dot product very close to 1, where precision is easily lost,
    // so it gets its own check.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0.1f, 0), Quaternion::Identity()), 0.1f, 1e-4f);
    EXPECT_QUAT_NEAR(Quaternion::Euler(0, 45, 0), Quaternion::Slerp(Quaternion::Identity(), yaw90, 0.5f), 1e-5f);
    // t = 2 is clamped to 1.
    EXPECT_QUAT_NEAR(yaw90, Quaternion::Slerp(Quaternion::Identity(), yaw90, 2.0f), 1e-5f);
    // Shortest way across the seam: halfway from yaw 350 to yaw 10 is yaw 0, not 180.
    Quaternion from = Quaternion::Euler(0, 350, 0);
    // The half angles are 175 and 5 degrees, so the dot product is cos 170, about -0.985. A
    // negative dot product means one side has to be negated first, or the blend takes the long way
    // round.
    Quaternion to = Quaternion::Euler(0, 10, 0);
    EXPECT_QUAT_NEAR(Quaternion::Identity(), Quaternion::Slerp(from, to, 0.5f), 1e-5f);
    EXPECT_QUAT_NEAR(Quaternion::Identity(), Quaternion::Lerp(from, to, 0.5f), 1e-5f);

    EXPECT_QUAT_NEAR(Quaternion::Euler(0, 30, 0), Quaternion::RotateTowards(Quaternion::Identity(), yaw90, 30), 1e-5f);
    // A step of 200 is more than the 90 that remain, so the target is returned exactly.
    EXPECT_EQ(yaw90, Quaternion::RotateTowards(Quaternion::Identity(), yaw90, 200));
}

// Negating all four components gives the same rotation, so the comparison must accept it and yet
// notice a yaw that differs by 1 degree.
TEST(MathQuaternion, ApproximatelyEqualTreatsNegatedAsSame) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(ApproximatelyEqual(q, Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_FALSE(ApproximatelyEqual(q, Quaternion::Euler(10, 21, 30)));
}

TEST(MathAngles, DeltaAngleAndLerpAngleAcrossSeam) {
    struct Case {
        float current, target, delta;
    };
    const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180},  {180, 0, 180},    {720, 10, 10},
                          {-10, 10, 20}, {90, 90, 0},    {0, -180, 180}, {359.5f, 0.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        // Results lie above -180 and up to 180. A half turn comes out as +180 from either side: 0
        // to 180, 180 to 0 and 0 to -180.
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f);
    }
    // The way from 350 to 10 is 20 degrees, so t = 0.5 gives 360, t = 0.75 gives 365 and t = 3
    // stops at 370. Comparing through DeltaAngle accepts these as well as 0, 5 and 10.
    EXPECT_NEAR(Mathf::DeltaAngle(0, Mathf::LerpAngle(350, 10, 0.5f)), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(5, Mathf::LerpAngle(350, 10, 0.75f)), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10, Mathf::LerpAngle(350, 10, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(355, Mathf::MoveTowardsAngle(350, 10, 5)), 0.0f, 1e-4f);
    // The step of 50 exceeds the 20 degrees left and ends on the target.
    EXPECT_NEAR(Mathf::DeltaAngle(10, Mathf::MoveTowardsAngle(350, 10, 50)), 0.0f, 1e-4f);
}

TEST(MathScalar, RepeatPingPongAndInverseLerp) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
    // Negative input wraps upwards, unlike std::fmod, which would give -10. The length itself
    // wraps to 0.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350);
    EXPECT_FLOAT_EQ(Mathf::Repeat(360, 360), 0);
    // The value climbs to 2 and comes back, with a period of 4: 3 is one past the top and gives 1,
    // and 5 is one into the next period and gives 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1);
    // A range of zero width yields 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
}

TEST(MathScalar, ApproximatelyIsRelative) {
    struct Case {
        float a, b;
        bool equal;
    };
    // Near zero a purely relative tolerance would shrink along with the values, so accepting 0
    // against 1e-7, or two tiny values of opposite sign, needs an absolute floor.
    const Case cases[] = {
        {1, 1 + 1e-7f, true},
        {1, 1.00001f, false},
        {1000000, 1000000.5f, true},
        {1000000, 1000002, false},
        {0, 1e-7f, true},
        {0, 1e-5f, false},
        {-5, 5, false},
        {1e-20f, -1e-20f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(c.equal, Mathf::Approximately(c.a, c.b));
        // The order of the arguments must not matter.
        EXPECT_EQ(c.equal, Mathf::Approximately(c.b, c.a));
    }
}

TEST(MathSmoothDamp, AngleGoesShortWayWithoutOvershoot) {
    float angle = 350;
    float velocity = 0;
    float previous = angle;
    for (int i = 0; i < 500; ++i) {
        // The angle is not wrapped: it climbs from 350 to 370, which is 10 one turn later, so the
        // checks for going backwards and for overshoot can use plain comparison. Velocity is
        // passed by reference and carries the motion from one call to the next.
        angle = Mathf::SmoothDampAngle(angle, 10, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_GE(angle, previous) << "went backwards at step " << i;
        ASSERT_LE(angle, 370.0f) << "overshot at step " << i;
        previous = angle;
    }
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10), 0.0f, 1e-3f);
}

TEST(MathSmoothDamp, SnapsInsteadOfOvershootingAndCapsSpeed) {
    // A fast approach that would carry past the target lands on it and stops.
    float velocity = 100;
    EXPECT_EQ(Mathf::SmoothDamp(0, 1, velocity, 0.5f, Mathf::Infinity, 0.1f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);

    velocity = 0;
    float x = 0;
    // 50 steps of 0.02 make the second; the lower bound below shows that the cap slows the motion
    // without stalling it.
    for (int i = 0; i < 50; ++i) x = Mathf::SmoothDamp(x, 1000, velocity, 0.2f, 5, 0.02f);
    // One second at no more than 5 units a second.
    EXPECT_LE(x, 5.0f);
    EXPECT_GT(x, 3.0f);

    velocity = 3;
    // A zero time step returns the current value, although velocity is not zero.
    EXPECT_EQ(Mathf::SmoothDamp(4, 1, velocity, 0.5f, Mathf::Infinity, 0), 4.0f);
}

TEST(MathColor, FromHex) {
    std::optional<Color> orange = Color::FromHex("#FF8000");
    ASSERT_TRUE(orange.has_value());
    EXPECT_EQ(*orange, Color(1, 128 / 255.0f, 0, 1));
    // Lower-case digits are accepted, and an eight-digit form carries alpha in its last pair: 80
    // is 128 of 255.
    std::optional<Color> halfBlue = Color::FromHex("#0000ff80");
    ASSERT_TRUE(halfBlue.has_value());
    EXPECT_EQ(*halfBlue, Color(0, 0, 1, 128 / 255.0f));

    // A valid string is '#' followed by exactly six or eight hex digits, so a wrong length, a
    // stray letter and a space in any position are all refused.
    for (const char* bad : {"", "#", "FF8000", "#FF800", "#FF80001", "#GG0000", "#0G0000", " #FF8000", "#FF8000 ",
                            "#FF80 000", "#FF8000FF00"}) {
        EXPECT_FALSE(Color::FromHex(bad).has_value()) << "accepted '" << bad << "'";
    }
}

TEST(MathColor, Arithmetic) {
    // Both ends have alpha 1, so alpha stays 1 while the other channels meet halfway.
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2), Color::White());
    EXPECT_EQ(Color::Red() * Color::Yellow(), Color::Red());
    // The scalar scales alpha along with the color channels.
    EXPECT_EQ(Color::White() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
}
