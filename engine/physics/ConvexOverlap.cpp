#include "engine/physics/ConvexOverlap.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace {

// GJK stops within 1e-4 of the distance it reports; the bounds keep well clear of that.
constexpr btScalar kRelativeBand = 1e-3f;
constexpr btScalar kAbsoluteBand = 1e-4f;

btScalar PointBoxDistance2(const btVector3& p, const btVector3& half) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::fabs(p[i]) - half[i];
        if (out > 0) d2 += out * out;
    }
    return d2;
}

}  // namespace

bool ConvexOverlap::ByGjk(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                          const btTransform& tb) {
    btGjkEpaSolver2::sResults results;
    const btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, results))
        return results.status == btGjkEpaSolver2::sResults::Penetrating;
    return results.distance <= a.getMargin() + b.getMargin();
}

int ConvexOverlap::CapsuleBox(const btCapsuleShape& capsule, const btTransform& tc, const btBoxShape& box,
                              const btTransform& tb) {
    // The capsule's core is a segment, the box's its inner box; they overlap when the two are
    // nearer than the margins (the capsule's is its radius).
    const btTransform local = tb.inverseTimes(tc);
    const btVector3 along = local.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const btVector3 p0 = local.getOrigin() + along, p1 = local.getOrigin() - along;
    const btVector3& half = box.getHalfExtentsWithoutMargin();
    const btScalar reach = capsule.getMargin() + box.getMargin();
    // No nearer than the segment's gap to the box along any one axis.
    btScalar gap = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar lo = std::min(p0[i], p1[i]), hi = std::max(p0[i], p1[i]);
        gap = std::max(gap, std::max(lo - half[i], -half[i] - hi));
    }
    if (gap > reach * (1 + kRelativeBand) + kAbsoluteBand) return 0;
    // No farther than the nearest of a few points along it.
    btScalar nearest2 = BT_LARGE_FLOAT;
    for (const btScalar t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        nearest2 = std::min(nearest2, PointBoxDistance2(p0 + (p1 - p0) * t, half));
    const btScalar sure = reach * (1 - kRelativeBand) - kAbsoluteBand;
    if (sure > 0 && nearest2 < sure * sure) return 1;
    return -1;
}

bool ConvexOverlap::Test(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    const int typeA = a.getShapeType(), typeB = b.getShapeType();
    int clear = -1;
    if (typeA == CAPSULE_SHAPE_PROXYTYPE && typeB == BOX_SHAPE_PROXYTYPE)
        clear = CapsuleBox(static_cast<const btCapsuleShape&>(a), ta, static_cast<const btBoxShape&>(b), tb);
    else if (typeA == BOX_SHAPE_PROXYTYPE && typeB == CAPSULE_SHAPE_PROXYTYPE)
        clear = CapsuleBox(static_cast<const btCapsuleShape&>(b), tb, static_cast<const btBoxShape&>(a), ta);
    if (clear >= 0) return clear == 1;
    return ByGjk(a, ta, b, tb);
}
