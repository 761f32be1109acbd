#pragma once

#include <vector>

#include "engine/physics/BulletIncludes.h"
#include "engine/physics/ContactPoint.h"
#include "engine/physics/ContactTracker.h"

class BulletWorld;
struct ColliderState;
struct PhysicsObjectInfo;

// Turns what a step found into touching collider pairs for the ContactTracker. Solid pairs come
// from Bullet's contact manifolds. A trigger only needs to know whether it overlaps, so its pairs
// skip Bullet's contact generation: the dispatcher asks OverlapPair for a yes or no (one distance
// test per pair of convex shapes) and only a mesh trigger goes through Bullet's own contacts.
class ContactGatherer {
public:
    explicit ContactGatherer(BulletWorld& bullet);

    // After the step: touches from manifolds and trigger overlaps, handed to the tracker. With no
    // one to hear them the pairs are still tracked, but their points are not gathered.
    void Gather(ContactTracker& tracker, bool heard);
    // Before the step.
    void Clear() { _overlaps.clear(); }

    // The collider of a Bullet object's child shape (the object itself for a lone collider).
    static ColliderState* StateAt(const PhysicsObjectInfo& info, int childIndex);

private:
    struct Overlap {
        ColliderState* a;
        ColliderState* b;
        const PhysicsObjectInfo* infoA;
        const PhysicsObjectInfo* infoB;
    };
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    // False when Bullet's own contacts must decide (a shape that is not convex).
    bool OverlapPair(const btCollisionObject& o0, const btCollisionObject& o1);
    ContactTracker::Touch& AddTouch(ColliderState* s0, ColliderState* s1, const PhysicsObjectInfo& i0,
                                    const PhysicsObjectInfo& i1, bool trigger);

    BulletWorld& _bullet;
    std::vector<Overlap> _overlaps;  // found by this step's dispatch
    // Kept between steps to save allocations.
    std::vector<ContactTracker::Touch> _touches, _merged;
    std::vector<ContactPoint> _points, _mergedPoints;
};
