#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/physics/ConvexOverlap.h"

namespace {

btTransform Pose(std::mt19937& rng, btScalar spread) {
    std::uniform_real_distribution<btScalar> at(-spread, spread), unit(-1, 1), turn(0, SIMD_2_PI);
    btVector3 axis(unit(rng), unit(rng), unit(rng));
    if (axis.fuzzyZero()) axis = btVector3(0, 1, 0);
    return btTransform(btQuaternion(axis.normalized(), turn(rng)), btVector3(at(rng), at(rng), at(rng)));
}

// The distance between the capsule's segment and the box inside its margin, in doubles: the
// squared distance to a box is convex along a segment, so a ternary search finds its least.
double TrueGap(const btCapsuleShape& capsule, const btTransform& tc, const btBoxShape& box, const btTransform& tb) {
    const btTransform local = tb.inverseTimes(tc);
    const btVector3 along = local.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const btVector3 p0 = local.getOrigin() + along, p1 = local.getOrigin() - along;
    const btVector3& half = box.getHalfExtentsWithoutMargin();
    auto at = [&](double t) {
        double d2 = 0;
        for (int i = 0; i < 3; ++i) {
            const double p = p0[i] + (static_cast<double>(p1[i]) - p0[i]) * t;
            const double out = std::fabs(p) - half[i];
            if (out > 0) d2 += out * out;
        }
        return d2;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        (at(a) < at(b) ? hi : lo) = at(a) < at(b) ? b : a;
    }
    return std::sqrt(at((lo + hi) / 2));
}

// Capsules of the runners' sizes about boxes from thin plates to rooms: where the bounds decide
// they are right, and nearly every pair is decided without GJK. (GJK itself is wrong now and then:
// with this seed it puts one capsule 66 mm from a box its segment is 525 mm from, well inside the
// margins' 590 mm; the bounds call that one overlapping.)
TEST(ConvexOverlap, ACapsuleAndABoxAreDecidedRightAndMostlyWithoutGjk) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<btScalar> size(0.05f, 3), radius(0.1f, 0.6f), height(0, 1.5f);
    int decided = 0, overlapping = 0, gjkWrong = 0;
    constexpr int kCases = 20000;
    for (int i = 0; i < kCases; ++i) {
        btBoxShape box(btVector3(size(rng), size(rng), size(rng)));
        box.setMargin(0.04f);
        btCapsuleShape capsule(radius(rng), height(rng));
        const btTransform tb = Pose(rng, 0.5f), tc = Pose(rng, 4);
        const bool overlaps = TrueGap(capsule, tc, box, tb) <= capsule.getMargin() + box.getMargin();
        const int clear = ConvexOverlap::CapsuleBox(capsule, tc, box, tb);
        const bool expected = clear >= 0 ? clear == 1 : ConvexOverlap::ByGjk(capsule, tc, box, tb);
        if (clear >= 0) {
            ++decided;
            ASSERT_EQ(clear == 1, overlaps) << "case " << i;
            gjkWrong += ConvexOverlap::ByGjk(capsule, tc, box, tb) != overlaps;
        }
        ASSERT_EQ(ConvexOverlap::Test(capsule, tc, box, tb), expected) << "case " << i;
        ASSERT_EQ(ConvexOverlap::Test(box, tb, capsule, tc), expected) << "case " << i << ", the other way round";
        overlapping += overlaps;
    }
    EXPECT_GT(overlapping, kCases / 10);
    EXPECT_GT(decided, kCases * 9 / 10);
    EXPECT_LT(gjkWrong, 10);
}

TEST(ConvexOverlap, TouchingIsLeftToGjkAndDeepOrFarIsNot) {
    btBoxShape box(btVector3(1, 1, 1));
    box.setMargin(0.04f);
    btCapsuleShape capsule(0.5f, 1);
    const btTransform tb = btTransform::getIdentity();
    // Standing on the top face, half a millimetre clear of the margins.
    const btTransform above(btQuaternion::getIdentity(), btVector3(0, 1 + 0.5f + 0.5f + 0.0005f, 0));
    EXPECT_EQ(ConvexOverlap::CapsuleBox(capsule, above, box, tb), -1);
    EXPECT_FALSE(ConvexOverlap::Test(capsule, above, box, tb));
    EXPECT_EQ(ConvexOverlap::CapsuleBox(capsule, btTransform::getIdentity(), box, tb), 1);
    EXPECT_EQ(ConvexOverlap::CapsuleBox(capsule, btTransform(btQuaternion::getIdentity(), btVector3(5, 0, 0)), box, tb),
              0);
}

}  // namespace
