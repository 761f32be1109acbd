#pragma once

#include "engine/physics/BulletIncludes.h"

// Whether two convex shapes with their margins overlap, as a trigger asks it: Bullet's GJK distance
// between the shapes inside their margins, without the penetration depth that contact points need.
// A capsule and a box (a runner in a volume) are first judged from bounds on their distance; only
// pairs too near the edge for those bounds go to GJK, so the answer is the one GJK gives.
class ConvexOverlap {
public:
    static bool Test(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb);
    // GJK alone.
    static bool ByGjk(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb);
    // 1 overlapping, 0 apart, -1 too near the edge to tell without GJK.
    static int CapsuleBox(const btCapsuleShape& capsule, const btTransform& tc, const btBoxShape& box,
                          const btTransform& tb);
};
