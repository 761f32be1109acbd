/*
 * During a step, Bullet's pair dispatch runs through NearCallback, which settles trigger pairs at
 * once and stores the overlapping ones in _overlaps. After the step, Gather turns those overlaps
 * and the points left in Bullet's manifolds into touches, sorts them by collider order and folds
 * repeats together, so the tracker gets one touch per collider pair. Clear has to run before the
 * step and Gather before any collider goes away, because the stored overlaps are bare pointers. A
 * touch finds its points by an offset and a count into a shared array, so both arrays have to
 * change together.
 */
#include "engine/physics/ContactGatherer.h"

#include <algorithm>

#include "engine/physics/BodyState.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/ConvexOverlap.h"
#include "engine/physics/PhysicsObjectInfo.h"

namespace {

// Bullet keeps a contact point while the shapes are closer than this; such a pair counts as touching.
constexpr float kContactBreakingThreshold = 0.02f;

// Linear velocity only. A dynamic body gives the velocity saved at the start of the step, since
// the solver has already changed its current one by the time Gather asks. Kinematic bodies and
// lone colliders give what Bullet holds.
btVector3 VelocityOf(const PhysicsObjectInfo& info) {
    if (info.body && !info.body->kinematic) return info.body->stepStartVelocity;
    if (info.body) return info.body->bt->getLinearVelocity();
    if (info.collider && info.collider->lone) return info.collider->lone->getLinearVelocity();
    return btVector3(0, 0, 0);
}

// Calls fn(collider, shape, pose) for each collider a Bullet object stands for; false if one is not convex.
template <typename Fn>
bool EachConvex(const btCollisionObject& o, Fn fn) {
    const PhysicsObjectInfo& info = *InfoOf(&o);
    const btTransform& pose = o.getWorldTransform();
    if (info.collider) {
        if (!o.getCollisionShape()->isConvex()) return false;
        fn(info.collider, static_cast<const btConvexShape&>(*o.getCollisionShape()), pose);
        return true;
    }
    // A body with a single solid is tested through that solid's own shape at the object's pose;
    // only two or more are read as a compound.
    const auto& solids = info.body->solids;
    if (solids.size() == 1) {
        if (!solids[0]->shape->isConvex()) return false;
        fn(solids[0], static_cast<const btConvexShape&>(*solids[0]->shape), pose);
        return true;
    }
    const auto* compound = static_cast<const btCompoundShape*>(o.getCollisionShape());
    // Every child is checked before the first call to fn, so a false result means fn was never
    // called. The second loop relies on compound child i being solids[i].
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (!compound->getChildShape(i)->isConvex()) return false;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        fn(solids[static_cast<size_t>(i)], static_cast<const btConvexShape&>(*compound->getChildShape(i)),
           pose * compound->getChildTransform(i));
    return true;
}

}  // namespace

ContactGatherer::ContactGatherer(BulletWorld& bullet) : _bullet(bullet) {
    // Bullet takes a plain function pointer as its callback, so the dispatcher carries the pointer
    // back to this object. The gatherer must therefore stay alive as long as the world is stepped.
    bullet.dispatcher().gatherer = this;
    bullet.dispatcher().setNearCallback(&ContactGatherer::NearCallback);
}

void ContactGatherer::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                   const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const PhysicsObjectInfo* i0 = InfoOf(o0);
    const PhysicsObjectInfo* i1 = InfoOf(o1);
    if (i0 && i1 && (i0->trigger || i1->trigger)) {
        ContactGatherer& self = *static_cast<PairDispatcher&>(dispatcher).gatherer;
        // True means the pair is settled, overlapping or not, and Bullet makes no contacts for it.
        // False falls through to Bullet's own callback, and Gather later finds the pair among the
        // manifolds.
        if (self.OverlapPair(*o0, *o1)) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool ContactGatherer::OverlapPair(const btCollisionObject& o0, const btCollisionObject& o1) {
    const PhysicsObjectInfo* i0 = InfoOf(&o0);
    const PhysicsObjectInfo* i1 = InfoOf(&o1);
    // A body without solids has nothing to overlap, so the pair is settled here, before EachConvex
    // would treat its shape as a compound.
    if ((!i0->collider && i0->body->solids.empty()) || (!i1->collider && i1->body->solids.empty())) return true;
    // Look first, add after: a pair with a mesh in it is left to Bullet whole.
    const size_t before = _overlaps.size();
    bool inner = true;
    const bool outer = EachConvex(o0, [&](ColliderState* s0, const btConvexShape& shape0, const btTransform& pose0) {
        inner = inner && EachConvex(o1, [&](ColliderState* s1, const btConvexShape& shape1, const btTransform& pose1) {
                    if (ConvexOverlap::Test(shape0, pose0, shape1, pose1)) _overlaps.push_back({s0, s1, i0, i1});
                });
    });
    if (outer && inner) return true;
    _overlaps.resize(before);
    return false;
}

ColliderState* ContactGatherer::StateAt(const PhysicsObjectInfo& info, int childIndex) {
    if (info.collider) return info.collider;
    if (!info.body || info.body->solids.empty()) return nullptr;
    const auto& solids = info.body->solids;
    // The index counts only when there are several solids; with one, or with an index out of range
    // such as -1, the first solid answers.
    if (solids.size() > 1 && childIndex >= 0 && static_cast<size_t>(childIndex) < solids.size())
        return solids[static_cast<size_t>(childIndex)];
    return solids[0];
}

// Appends a touch whose side a is the collider created first, so a pair gets the same keys
// whichever way round Bullet reports it. The returned reference holds only until the next touch is
// added.
ContactTracker::Touch& ContactGatherer::AddTouch(ColliderState* s0, ColliderState* s1, const PhysicsObjectInfo& info0,
                                                 const PhysicsObjectInfo& info1, bool trigger) {
    auto sleeping = [](const PhysicsObjectInfo& i, bool& anyDynamic) {
        // Static and kinematic sides count as asleep, so they never keep a pair awake. The touch
        // is asleep only if a dynamic body takes part as well: a sleeping crate on a static floor
        // is, a kinematic platform in a static trigger is not.
        if (!i.body || i.body->kinematic) return true;
        anyDynamic = true;
        return i.body->bt->getActivationState() == ISLAND_SLEEPING;
    };
    const bool swap = s1->order < s0->order;
    ColliderState* a = swap ? s1 : s0;
    ColliderState* b = swap ? s0 : s1;
    const PhysicsObjectInfo& ia = swap ? info1 : info0;
    const PhysicsObjectInfo& ib = swap ? info0 : info1;
    ContactTracker::Touch& t = _touches.emplace_back();
    t.a = a->component;
    t.b = b->component;
    t.keyA = a->order;
    t.keyB = b->order;
    t.bodyA = ia.body ? ia.body->component : nullptr;
    t.bodyB = ib.body ? ib.body->component : nullptr;
    t.trigger = trigger;
    bool anyDynamic = false;
    // Both are asked: each one may set anyDynamic.
    const bool aAsleep = sleeping(ia, anyDynamic);
    const bool bAsleep = sleeping(ib, anyDynamic);
    const bool allAsleep = aAsleep && bAsleep;
    t.asleep = anyDynamic && allAsleep;
    t.relativeVelocity = FromBt(VelocityOf(ia) - VelocityOf(ib));
    t.firstPoint = static_cast<uint32_t>(_points.size());
    return t;
}

void ContactGatherer::Gather(ContactTracker& tracker, bool heard) {
    _touches.clear();
    _points.clear();
    for (const Overlap& o : _overlaps) AddTouch(o.a, o.b, *o.infoA, *o.infoB, true);

    // One touch per run of points of one collider pair in one manifold; a pair spread over several
    // manifolds (compounds) is merged below.
    btCollisionDispatcher& dispatcher = _bullet.dispatcher();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        // Bullet can keep a manifold for a pair that is near but has no points.
        if (count == 0) continue;
        const PhysicsObjectInfo* info0 = InfoOf(manifold->getBody0());
        const PhysicsObjectInfo* info1 = InfoOf(manifold->getBody1());
        if (!info0 || !info1) continue;
        ContactTracker::Touch* current = nullptr;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            ColliderState* s0 = StateAt(*info0, pt.m_index0);
            ColliderState* s1 = StateAt(*info1, pt.m_index1);
            if (!s0 || !s1) continue;
            const bool trigger = s0->trigger || s1->trigger;
            // A trigger reports overlap only; a solid pair touches while Bullet keeps a point.
            if (pt.getDistance() > (trigger ? 0.0f : kContactBreakingThreshold)) continue;
            const bool swap = s1->order < s0->order;
            const uint64_t keyA = swap ? s1->order : s0->order, keyB = swap ? s0->order : s1->order;
            // A change of pair starts a new touch, which keeps each touch's points contiguous.
            // Children met in the order 0, 0, 1, 0 give three touches, two of them for the same
            // pair.
            if (!current || current->keyA != keyA || current->keyB != keyB)
                current = &AddTouch(s0, s1, *info0, *info1, trigger);
            if (trigger || !heard) continue;
            // Bullet's normal points from body 1 to body 0.
            const btVector3 normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            ContactPoint& cp = _points.emplace_back();
            cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            cp.normal = FromBt(normal);
            cp.separation = pt.getDistance();
            ++current->pointCount;
            current->impulse += FromBt(normal * pt.getAppliedImpulse());
        }
    }

    // A pair's runs keep the order they were found in (their points follow one another), without
    // the buffer a stable sort would take.
    auto byKey = [](const ContactTracker::Touch& x, const ContactTracker::Touch& y) {
        if (x.keyA != y.keyA) return x.keyA < y.keyA;
        return x.keyB != y.keyB ? x.keyB < y.keyB : x.firstPoint < y.firstPoint;
    };
    std::sort(_touches.begin(), _touches.end(), byKey);
    bool repeated = false;
    // Sorting has put equal pairs side by side, so comparing neighbours is enough, and the copying
    // below is skipped when nothing repeats.
    for (size_t i = 1; i < _touches.size() && !repeated; ++i)
        repeated = _touches[i].keyA == _touches[i - 1].keyA && _touches[i].keyB == _touches[i - 1].keyB;
    if (repeated) {
        _merged.clear();
        _mergedPoints.clear();
        for (const ContactTracker::Touch& t : _touches) {
            const bool same = !_merged.empty() && _merged.back().keyA == t.keyA && _merged.back().keyB == t.keyB;
            if (!same) {
                _merged.push_back(t);
                // The copied touch still has its first run's offset and totals. They are reset
                // because the lines below add every run, the first included: runs of 4 and 2
                // points end as one touch with 6.
                _merged.back().firstPoint = static_cast<uint32_t>(_mergedPoints.size());
                _merged.back().pointCount = 0;
                _merged.back().impulse = {};
            }
            _merged.back().pointCount += t.pointCount;
            _merged.back().impulse += t.impulse;
            _mergedPoints.insert(_mergedPoints.end(), _points.begin() + t.firstPoint,
                                 _points.begin() + t.firstPoint + t.pointCount);
        }
        // Swapped together, since the merged offsets fit only the merged points. The old buffers
        // stay behind as room for the next merge.
        _touches.swap(_merged);
        _points.swap(_mergedPoints);
    }
    tracker.Update(_touches, _points, heard);
}
