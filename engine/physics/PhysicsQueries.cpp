/*
 * Answers ray casts and sphere overlaps against the Bullet world between steps. Raycast and Sphere
 * fill a Query and hand it to Walk, which takes pending changes in, descends the broadphase trees
 * and then passes over the overlay and the bodies moved by the last step. Every candidate ends in
 * Test, which narrows the query's nearest hit for a ray or appends to _found for a sphere. The
 * tree stack, _found, the overlay and the two probe objects are members shared by all queries, so
 * one query must finish before the next begins.
 */
#include "engine/physics/PhysicsQueries.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include "engine/core/Transform.h"
#include "engine/physics/BodyState.h"
#include "engine/physics/BuiltShape.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/PhysicsObjectInfo.h"
#include "engine/physics/PhysicsSync.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneRecords.h"

namespace {

// Floor for a query sphere's radius, so that a radius of 0 still tests a tiny sphere.
constexpr float kMinimumExtent = 1e-4f;
// Far enough for any course, near enough for float precision.
constexpr float kLongestRay = 1e5f;

// Holds the nearest hit over many casts against single shapes. The closest fraction starts at 1,
// the ray's end, and carries over from one shape to the next, so each cast can only improve on it.
// Test sets current and currentPose before each Bullet cast; RayExact writes the result fields
// directly.
struct NearestRay final : btCollisionWorld::RayResultCallback {
    ColliderState* current = nullptr;
    const btTransform* currentPose = nullptr;
    ColliderState* hit = nullptr;
    btVector3 normal{0, 0, 0};

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // At an equal fraction the earlier hit stays, the same tie rule as in RayExact.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = current;
        // A local normal needs only the rotation, not the position. It is brought to unit length
        // at the end of Raycast.
        normal = normalInWorldSpace ? r.m_hitNormalLocal : currentPose->getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Bullet can report contact points whose surfaces are still slightly apart, so the distance
// decides and not the mere report.
struct Touching final : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // The flag is set and never cleared here: one touching point among several is enough.
        if (cp.getDistance() <= 0) touching = true;
        return 0;
    }
};

// Bounds that merely share a face count as overlapping, so a grazing candidate still reaches the
// exact test.
bool AabbOverlap(const btVector3& min0, const btVector3& max0, const btVector3& min1, const btVector3& max1) {
    return min0.x() <= max1.x() && max0.x() >= min1.x() && min0.y() <= max1.y() && max0.y() >= min1.y() &&
           min0.z() <= max1.z() && max0.z() >= min1.z();
}

}  // namespace

// The state of one query, built on the caller's stack. The ray flag chooses which group of fields
// is meaningful; mask, hitTriggers, anyHit and the bounds serve both kinds.
struct PhysicsQueries::Query {
    int mask = 0;
    bool hitTriggers = false;
    bool anyHit = false;
    bool done = false;  // anyHit and found
    // A ray.
    bool ray = false;
    btVector3 from, to;
    btVector3 direction;  // of unit length
    // One over each component of direction, with a large finite number where the component is 0.
    btVector3 inverse;
    // 1 on each axis where the ray runs backwards; btRayAabb2 uses it to pick the bound met first.
    unsigned int signs[3] = {0, 0, 0};
    btScalar length = 0;
    NearestRay nearest;
    // A sphere.
    btVector3 centre;
    btScalar radius = 0;
    // Both: the query's bounds, for the records' own bounds.
    btVector3 min, max;

    // The mask is shifted as unsigned, so bit 31 works like any other. A mask of 5 (binary 101)
    // accepts layers 0 and 2. The layer must lie in 0 to 31, as a longer shift is undefined.
    bool Accepts(int layer, bool trigger) const {
        return ((static_cast<uint32_t>(mask) >> layer) & 1u) && (hitTriggers || !trigger);
    }
    // How far along the ray a hit may still be nearer than the nearest so far.
    btScalar Reach() const { return length * nearest.m_closestHitFraction; }
    // The plain overlap of bounds comes first because it is cheap. A long diagonal ray has a huge
    // box, so a ray also needs the slab test, cut off at Reach, which shrinks as nearer hits are
    // found.
    bool Crosses(const btVector3& boxMin, const btVector3& boxMax) const {
        if (!AabbOverlap(min, max, boxMin, boxMax)) return false;
        if (!ray) return true;
        btVector3 bounds[2] = {boxMin, boxMax};
        btScalar tmin = 1, lambdaMin = 0;
        return btRayAabb2(from, inverse, signs, bounds, tmin, lambdaMin, Reach());
    }
};

PhysicsQueries::PhysicsQueries(BulletWorld& bullet, PhysicsSync& sync, const SceneRecords& records)
    : _bullet(bullet), _sync(sync), _records(records) {
    // Sized and not merely reserved, because Walk writes entries by index.
    _stack.resize(128);
    _found.reserve(16);
    // The probe keeps this one shape for good; SphereTouches changes only its radius and position.
    _probe.setCollisionShape(&_probeShape);
}

// The argument overrides the global setting in both directions; only UseGlobal reads
// queriesHitTriggers.
bool PhysicsQueries::HitTriggers(QueryTriggerInteraction triggers) const {
    switch (triggers) {
        case QueryTriggerInteraction::Collide: return true;
        case QueryTriggerInteraction::Ignore: return false;
        case QueryTriggerInteraction::UseGlobal: break;
    }
    return queriesHitTriggers;
}

template <typename Fn>
void PhysicsQueries::EachSolid(const BodyState& b, const btTransform& pose, Fn fn) {
    // With a single solid the body's shape is that collider's own shape, at the body's pose.
    // Otherwise the shape is a compound whose child i belongs to solids[i], so both lists must
    // keep the same order. The loop cannot be broken off from fn, which is why callers check
    // q.done inside it.
    if (b.solids.size() == 1) {
        fn(*b.solids[0], *b.bt->getCollisionShape(), pose);
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(b.bt->getCollisionShape());
    // The shorter list sets the count, so neither is read past its end.
    const int children = std::min(compound->getNumChildShapes(), static_cast<int>(b.solids.size()));
    for (int i = 0; i < children; ++i)
        fn(*b.solids[static_cast<size_t>(i)], *compound->getChildShape(i), pose * compound->getChildTransform(i));
}

// --- the walk

void PhysicsQueries::Walk(Query& q) {
    // Comes before the trees are read: Object skips overlaid objects and Overlay tests the pending
    // colliders in their place, so both must work from the same state of the records.
    _sync.TakeChanges();
    const btDbvtVolume volume = btDbvtVolume::FromMM(q.min, q.max);
    // Bullet's dynamic-tree broadphase keeps two trees, one for moving and one for resting
    // objects, and a query needs both.
    for (btDbvt& tree : _bullet.broadphase().m_sets) {
        if (!tree.m_root) continue;
        // Depth first, second child first as Bullet's own walks go, stopping once an any-hit query
        // has its answer. A ray opens nothing that starts beyond its nearest hit so far: a ray down
        // from a character stops at its floor.
        size_t depth = 0;
        _stack[depth++] = tree.m_root;
        while (depth > 0 && !q.done) {
            const btDbvtNode* n = _stack[--depth];
            if (q.ray) {
                const btVector3 bounds[2] = {n->volume.Mins(), n->volume.Maxs()};
                btScalar enter = 1;
                // Reach is read again for each node, so a hit found in one branch prunes the nodes
                // still on the stack.
                if (!btRayAabb2(q.from, q.inverse, q.signs, bounds, enter, 0, q.Reach())) continue;
            } else if (!Intersect(n->volume, volume)) {
                continue;
            }
            if (n->isleaf()) {
                const auto* proxy = static_cast<const btBroadphaseProxy*>(n->data);
                Object(q, *static_cast<const btCollisionObject*>(proxy->m_clientObject));
                continue;
            }
            // Makes room for both children before writing them. With 128 entries and a depth of
            // 127, 129 exceeds 128 and the stack grows to 256. The depth is an index, so it stays
            // valid when the storage moves.
            if (depth + 2 > _stack.size()) _stack.resize(_stack.size() * 2);
            _stack[depth++] = n->childs[0];
            _stack[depth++] = n->childs[1];
        }
    }
    // A nearest hit from the trees carries over, so the overlay pass tests only what could be
    // nearer.
    if (!q.done) Overlay(q);
}

// Tests one object from the trees. An overlaid one is left to Overlay, since its shape or pose
// here may be out of date. An object stands either for a single collider, which may be a trigger,
// or for a body with its solid colliders.
void PhysicsQueries::Object(Query& q, const btCollisionObject& object) {
    const PhysicsObjectInfo* info = InfoOf(&object);
    if (!info || !info->collides || info->overlaid) return;
    if (info->collider) {
        ColliderState& c = *info->collider;
        if (q.Accepts(c.layer, c.trigger)) Test(q, c, *object.getCollisionShape(), object.getWorldTransform());
        return;
    }
    // A body's solid colliders are no triggers; one whose layers the mask leaves out needs no closer look.
    if (!(static_cast<uint32_t>(q.mask) & info->solidLayers)) return;
    // solidLayers joins the layers of the whole body, so each collider is still checked. A body
    // with solids on layers 0 and 3 gets past a mask of 8, but only the one on layer 3 is tested.
    EachSolid(*info->body, object.getWorldTransform(),
              [&](ColliderState& c, const btCollisionShape& shape, const btTransform& pose) {
                  if (!q.done && q.Accepts(c.layer, false)) Test(q, c, shape, pose);
              });
}

// Works incrementally: _overlay[i] belongs to pending[i], and while the generation is unchanged
// the pending list has only grown at its end. Stale entries are rewritten in place, then the new
// tail is appended.
void PhysicsQueries::SyncOverlay() {
    const std::vector<ColliderState*>& pending = _sync.pendingColliders();
    std::vector<ColliderState*>& stale = _sync.staleViews();
    // A collider that would not be in the world gets layer bit 0, which no mask matches, so
    // Overlay needs no separate check for it.
    auto entryOf = [](ColliderState& c) {
        const ColliderState::QueryView& v = c.query;
        return OverlayEntry{v.min, v.max, v.included ? 1u << v.layer : 0u, v.trigger, &c};
    };
    if (_overlayGeneration != _sync.pendingGeneration()) {
        // The list was cleared or lost a collider: the stale ones are among those taken again below.
        _overlayGeneration = _sync.pendingGeneration();
        _overlay.clear();
        stale.clear();
    }
    for (ColliderState* c : stale) {
        const size_t slot = c->query.overlaySlot;
        // The slot may date from an earlier list, so it counts only if the entry there is this
        // collider. One not yet in the overlay is picked up by the loop below.
        if (slot >= _overlay.size() || _overlay[slot].collider != c) continue;
        Refresh(*c);
        _overlay[slot] = entryOf(*c);
    }
    stale.clear();
    // Starts where the overlay ends: with 3 entries and 5 pending colliders it appends slots 3 and
    // 4.
    for (size_t i = _overlay.size(); i < pending.size(); ++i) {
        ColliderState& c = *pending[i];
        Refresh(c);
        c.query.overlaySlot = i;
        _overlay.push_back(entryOf(c));
    }
}

// What code changed since the last step, and the bodies the step moved after Bullet took their bounds.
void PhysicsQueries::Overlay(Query& q) {
    SyncOverlay();
    for (const OverlayEntry& e : _overlay) {
        if (q.done) return;
        // The mask, trigger and bounds tests read only the packed entry; the collider's own record
        // is touched only when all of them pass.
        if (!(static_cast<uint32_t>(q.mask) & e.layerBit) || (e.trigger && !q.hitTriggers) || !q.Crosses(e.min, e.max))
            continue;
        const ColliderState::QueryView& v = e.collider->query;
        Test(q, *e.collider, *v.shape, v.pose);
    }
    _sync.BoundStepped();
    // The tree walk may already have tested such a body if its older bounds were met. That does no
    // harm: a ray keeps its first hit at an equal fraction, and OverlapSphere removes duplicates.
    for (const PhysicsSync::Stepped& s : _sync.steppedBodies()) {
        if (q.done) return;
        if (!(static_cast<uint32_t>(q.mask) & s.solidLayers) || !q.Crosses(s.min, s.max)) continue;
        const BodyState& b = *s.body;
        // EachSolid takes anything but exactly one solid for a compound, so a body without solids
        // is turned away first.
        if (b.pending || b.solids.empty()) continue;
        EachSolid(b, b.bt->getWorldTransform(),
                  [&](ColliderState& c, const btCollisionShape& shape, const btTransform& pose) {
                      if (!q.done && q.Accepts(c.layer, false)) Test(q, c, shape, pose);
                  });
    }
}

// Works out the collider's layer, trigger flag, shape, pose and bounds as they are now. All
// results go into the query view, and the shape the simulation uses is never altered. Returns at
// once while the view is still fresh.
void PhysicsQueries::Refresh(ColliderState& c) {
    ColliderState::QueryView& v = c.query;
    if (v.fresh) return;
    v.fresh = true;
    const Transform& t = *c.transform;
    const Collider& comp = *c.component;
    // Only a retuned or never built collider asks its component for a description; otherwise the
    // one from the last build still holds.
    const bool retuned = c.changed || !c.shapeBuilt;
    const ColliderShape asked = retuned ? comp.Shape() : c.described;
    const Vec3 scale = t.lossyScale();
    v.layer = c.object->layer();
    v.trigger = retuned ? comp.isTrigger() : c.trigger;
    // The built shape serves again only if description and scale are both exactly equal. A change
    // of scale from 1 to 2 alone calls for a separate shape.
    if (c.shapeBuilt && asked == c.described && scale == c.scale) {
        v.shape = c.shape.get();
    } else {
        // A collider that only moves keeps its separate shape and pays just for a new pose and
        // bounds. A null shape never counts as a match, so a build that gave none is tried again
        // at the next refresh.
        if (!v.ownShape || !(v.described == asked) || !(v.scale == scale)) {
            // A mesh shape refers to its mesh data, so the old shape goes before the data is
            // replaced below.
            v.ownShape.reset();
            std::string error;
            BuiltShape built = BuiltShape::Build(asked, scale, comp, &error);
            _sync.ReportShapeError(c, error);
            v.ownMeshData = std::move(built.meshData);
            v.ownShape = std::move(built.shape);
            v.described = asked;
            v.scale = scale;
        }
        v.shape = v.ownShape.get();
    }
    // As the step would place it: a dynamic body carries no mesh.
    const BodyState* body = _records.FindBody(t);
    // Triggers and kinematic bodies may keep a mesh; only a solid mesh on a non-kinematic body is
    // left out.
    const bool meshOnDynamicBody = asked.kind == ColliderShape::Kind::Mesh && body && !v.trigger &&
                                   !body->component->isKinematic;
    v.included = v.shape && !meshOnDynamicBody;
    // Pose and bounds keep their old values here. Nothing reads them, as the entry's layer bit is
    // 0.
    if (!v.included) return;
    v.pose = PhysicsSync::CurrentPose(t, asked.center);
    v.shape->getAabb(v.pose, v.min, v.max);
}

namespace {

// The first t in [0, limit] at which o + t d (d of unit length) enters the sphere; none when the ray
// starts inside it (as Bullet's convex cast, which hits nothing it starts in).
bool EnterSphere(const btVector3& o, const btVector3& d, const btVector3& centre, btScalar radius, btScalar& t) {
    // Solves t*t + 2bt + c = 0 for the distance. From (-5, 0, 0) along +x towards a unit sphere at
    // the origin, c = 24, b = -5 and disc = 1, so t = 5 - 1 = 4.
    const btVector3 m = o - centre;
    const btScalar c = m.length2() - radius * radius;
    if (c <= 0) return false;
    const btScalar b = m.dot(d);
    // From outside, a ray heading away from the centre or square to that line can never enter.
    if (b >= 0) return false;
    const btScalar disc = b * b - c;
    if (disc < 0) return false;
    // The smaller root is the way in, and it is positive because c > 0 and b < 0. No upper limit
    // applies here; RayExact compares t with the ray's length.
    t = -b - std::sqrt(disc);
    return true;
}

// What a closed-form ray test found: no hit, a hit (at t, with the local normal), or a case
// Bullet's cast must judge.
enum class RayAnswer { Miss, Hit, AskBullet };

RayAnswer EnterCapsule(const btVector3& o, const btVector3& d, const btCapsuleShape& capsule, btScalar& t,
                       btVector3& normal) {
    // A capsule is a cylinder with a sphere at each end. The entry is the smallest t at which the
    // ray enters any of the three.
    const int axis = capsule.getUpAxis();
    const btScalar half = capsule.getHalfHeight(), r = capsule.getRadius();
    btVector3 nearest(0, 0, 0);
    // The point of the core segment nearest to the origin; within r of it the ray starts inside.
    nearest[axis] = btClamped(o[axis], -half, half);
    if ((o - nearest).length2() <= r * r) return RayAnswer::Miss;  // starts inside
    bool found = false;
    btVector3 flatO = o, flatD = d;
    flatO[axis] = 0;
    flatD[axis] = 0;
    const btScalar a = flatD.length2();
    // Without the axis component the cylinder becomes a circle, and d is no longer of unit length,
    // hence the division by a. A ray almost parallel to the axis has a near 0 and can enter only
    // through an end sphere.
    if (a > SIMD_EPSILON) {
        const btScalar b = flatO.dot(flatD), cc = flatO.length2() - r * r;
        const btScalar disc = b * b - a * cc;
        if (disc >= 0 && b < 0) {
            // With r = 0.5, half = 1 and a ray from 3 units away straight at the middle, a = 1, b
            // = -3, cc = 8.75 and disc = 0.25, so tc = 3 - 0.5 = 2.5.
            const btScalar tc = (-b - std::sqrt(disc)) / a;
            const btScalar y = o[axis] + d[axis] * tc;
            // tc is negative when the origin lies within the endless cylinder but past an end. An
            // entry beyond either end is not on the capsule's side.
            if (tc >= 0 && y >= -half && y <= half) {
                t = tc;
                normal = flatO + flatD * tc;
                found = true;
            }
        }
    }
    // The cylinder's flat ends lie inside these spheres, so a ray coming in over an end is caught
    // here.
    for (const btScalar end : {-half, half}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        btScalar ts = 0;
        if (EnterSphere(o, d, centre, r, ts) && (!found || ts < t)) {
            t = ts;
            normal = o + d * ts - centre;
            found = true;
        }
    }
    return found ? RayAnswer::Hit : RayAnswer::Miss;
}

RayAnswer EnterBox(const btVector3& o, const btVector3& d, const btBoxShape& box, btScalar length, btScalar& t,
                   btVector3& normal) {
    const btVector3& inner = box.getHalfExtentsWithoutMargin();
    const btScalar margin = box.getMargin();
    // Bullet's box is the inner box with a rounded skin of the margin's thickness: an inner half
    // extent of 0.46 and a margin of 0.04 put the flat face at 0.5.
    const btVector3 outer = inner + btVector3(margin, margin, margin);
    // Slabs of the box grown by its margin.
    btScalar enter = 0, leave = length;
    // Stays -1 when no slab is entered after the start, which means the origin is already within
    // the grown box.
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab would divide by nearly 0: it is either between the two
        // planes all along or misses.
        if (std::fabs(d[i]) < SIMD_EPSILON) {
            if (o[i] < -outer[i] || o[i] > outer[i]) return RayAnswer::Miss;
            continue;
        }
        btScalar t0 = (-outer[i] - o[i]) / d[i], t1 = (outer[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            face = i;
        }
        leave = std::min(leave, t1);
        // The ray leaves one slab, or ends, before it enters another.
        if (enter > leave) return RayAnswer::Miss;
    }
    if (face < 0) {
        // Inside the grown box: inside the box, unless in a rounded corner Bullet's cast must judge.
        btVector3 out = o.absolute() - inner;
        const int outside = (out.x() > 0) + (out.y() > 0) + (out.z() > 0);
        return outside < 2 ? RayAnswer::Miss : RayAnswer::AskBullet;
    }
    const btVector3 at = o + d * enter;
    // On the face that was hit, one coordinate is beyond the inner box already. With inner 0.46
    // and margin 0.04, a point (-0.5, 0.2, 0) counts 1 and is flat; (-0.5, 0.48, 0) counts 2 and
    // lies over a rounded edge.
    const int beyond = (std::fabs(at.x()) > inner.x()) + (std::fabs(at.y()) > inner.y()) +
                       (std::fabs(at.z()) > inner.z());
    // On a rounded edge or corner the face is not where the hit is.
    if (beyond > 1) return RayAnswer::AskBullet;
    t = enter;
    normal = btVector3(0, 0, 0);
    // The normal points against the ray's travel along that axis.
    normal[face] = d[face] < 0 ? 1 : -1;
    return RayAnswer::Hit;
}

}  // namespace

// Rays against spheres, capsules and the flat faces of boxes in closed form; Bullet's convex cast
// (which iterates) only for meshes and a box's rounded edges. False when Bullet must decide.
bool PhysicsQueries::RayExact(Query& q, ColliderState& c, const btCollisionShape& shape, const btTransform& pose) {
    // True means the question is settled, whether hit or miss; the hit itself is left in
    // q.nearest.
    const int type = shape.getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) return false;
    // The ray is moved into the shape's space. The pose only rotates and moves, so d keeps unit
    // length and t is a world distance.
    const btVector3 o = pose.invXform(q.from);
    const btVector3 d = pose.getBasis().transpose() * q.direction;
    btScalar t = 0;
    btVector3 normal;  // local
    RayAnswer answer = RayAnswer::Miss;
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        if (EnterSphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), t)) {
            normal = o + d * t;
            answer = RayAnswer::Hit;
        }
    } else if (type == CAPSULE_SHAPE_PROXYTYPE) {
        answer = EnterCapsule(o, d, static_cast<const btCapsuleShape&>(shape), t, normal);
    } else {
        answer = EnterBox(o, d, static_cast<const btBoxShape&>(shape), q.length, t, normal);
    }
    if (answer == RayAnswer::AskBullet) return false;
    // The sphere and capsule tests know no far end, so a hit past the ray's length is dropped
    // here.
    if (answer == RayAnswer::Miss || t > q.length) return true;
    // Stored as a fraction to compare with Bullet's own results: a hit at 4 on a ray of 10 gives
    // 0.4.
    const btScalar fraction = t / q.length;
    if (fraction >= q.nearest.m_closestHitFraction) return true;
    q.nearest.m_closestHitFraction = fraction;
    q.nearest.hit = &c;
    q.nearest.normal = pose.getBasis() * normal;
    return true;
}

void PhysicsQueries::Test(Query& q, ColliderState& c, const btCollisionShape& shape, const btTransform& pose) {
    if (q.ray) {
        if (RayExact(q, c, shape, pose)) {
            if (q.anyHit && q.nearest.hit) q.done = true;
            return;
        }
        // The callback needs both to name the hit and turn its normal. currentPose points at the
        // caller's pose, which is valid only during this cast.
        q.nearest.current = &c;
        q.nearest.currentPose = &pose;
        btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
        from.setOrigin(q.from);
        to.setOrigin(q.to);
        btCollisionWorld::rayTestSingle(from, to, &_target, &shape, pose, q.nearest);
        if (q.anyHit && q.nearest.hit) q.done = true;
        return;
    }
    if (!SphereTouches(shape, pose, q.centre, q.radius)) return;
    // The same collider can be added twice, once from the trees and once from the stepped bodies.
    _found.push_back(&c);
    if (q.anyHit) q.done = true;
}

// Box, sphere and capsule as Bullet sees them: the shape inside its margin, grown by the margin.
bool PhysicsQueries::SphereTouches(const btCollisionShape& shape, const btTransform& pose, const btVector3& centre,
                                   btScalar radius) {
    // The closed forms compare squared distances, which spares a root; touching exactly counts as
    // an overlap.
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
            return (centre - pose.getOrigin()).length2() <= reach * reach;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btVector3& half = box.getHalfExtentsWithoutMargin();
            const btVector3 local = pose.invXform(centre);
            // Clamping gives the inner box's nearest point. With half 0.46, margin 0.04, a centre
            // at (1, 0, 0) and radius 0.6, the distance 0.54 is within the reach 0.64. A centre
            // inside the box gives distance 0.
            btVector3 closest = local;
            closest.setMax(-half);
            closest.setMin(half);
            const btScalar reach = radius + box.getMargin();
            return (local - closest).length2() <= reach * reach;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const int axis = capsule.getUpAxis();
            const btScalar half = capsule.getHalfHeight();
            btVector3 local = pose.invXform(centre);
            // Takes away the part along the core segment, leaving the offset from its nearest
            // point. With half = 1, a value of 1.5 becomes 0.5 and 0.3 becomes 0.
            local[axis] = local[axis] > half ? local[axis] - half : (local[axis] < -half ? local[axis] + half : 0);
            const btScalar reach = radius + capsule.getRadius();
            return local.length2() <= reach * reach;
        }
        default: break;
    }
    // A mesh: Bullet's own closest points.
    _probeShape.setUnscaledRadius(radius);
    _probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    // The setter wants a non-const pointer, though the test only reads the shape. _target still
    // points at it afterwards, so it must be set anew before each use.
    _target.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    _target.setWorldTransform(pose);
    Touching touching;
    _bullet.world().contactPairTest(&_probe, &_target, touching);
    return touching.touching;
}

// --- the queries

void PhysicsQueries::TakeIn() {
    _sync.TakeChanges();
    SyncOverlay();
}

std::optional<RaycastHit> PhysicsQueries::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                  QueryTriggerInteraction triggers, bool anyHit) {
    const Vec3 dir = direction.Normalized();
    // Written as a negation so that a NaN distance is refused along with 0 and negative ones.
    if (!(maxDistance > 0) || dir == Vec3::Zero()) return std::nullopt;
    // An infinite distance becomes a finite ray, which keeps the end point and the fractions
    // finite.
    const float length = std::min(maxDistance, kLongestRay);
    Query q;
    q.mask = layerMask;
    q.hitTriggers = HitTriggers(triggers);
    q.anyHit = anyHit;
    q.ray = true;
    q.from = ToBt(origin);
    q.to = ToBt(origin + dir * length);
    const btVector3 unit = ToBt(dir);
    q.direction = unit;
    for (int i = 0; i < 3; ++i) {
        // A true infinity could turn into NaN when multiplied by 0 in the slab test; the large
        // number cannot.
        q.inverse[i] = unit[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / unit[i];
        q.signs[i] = q.inverse[i] < 0;
    }
    // Measured between the rounded end points, so that the fractions of RayExact refer to the same
    // segment as Bullet's casts.
    q.length = unit.dot(q.to - q.from);
    q.min = q.from;
    q.min.setMin(q.to);
    q.max = q.from;
    q.max.setMax(q.to);
    Walk(q);
    if (!q.nearest.hit) return std::nullopt;

    RaycastHit hit;
    hit.distance = q.nearest.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(q.nearest.normal.normalized());
    hit.collider = q.nearest.hit->component;
    return hit;
}

bool PhysicsQueries::Sphere(Vec3 centre, float radius, int layerMask, QueryTriggerInteraction triggers, bool anyHit) {
    // Cleared before the radius check, so a refused query leaves no results of an earlier one
    // behind.
    _found.clear();
    // Refuses negative and NaN radii.
    if (!(radius >= 0)) return false;
    Query q;
    q.mask = layerMask;
    q.hitTriggers = HitTriggers(triggers);
    q.anyHit = anyHit;
    q.centre = ToBt(centre);
    q.radius = std::max(radius, kMinimumExtent);
    const btVector3 reach(q.radius, q.radius, q.radius);
    q.min = q.centre - reach;
    q.max = q.centre + reach;
    Walk(q);
    return !_found.empty();
}

void PhysicsQueries::OverlapSphere(Vec3 centre, float radius, int layerMask, QueryTriggerInteraction triggers,
                                   std::vector<Collider*>& out) {
    out.clear();
    Sphere(centre, radius, layerMask, triggers, false);
    // The trees yield colliders in no useful order. Sorting gives a repeatable result and also
    // puts duplicates side by side, which std::unique needs.
    std::sort(_found.begin(), _found.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->order < y->order; });
    _found.erase(std::unique(_found.begin(), _found.end()), _found.end());
    for (ColliderState* s : _found) out.push_back(s->component);
}

bool PhysicsQueries::CheckSphere(Vec3 centre, float radius, int layerMask, QueryTriggerInteraction triggers) {
    // An any-hit query stops at its first collider, so _found holds one at most.
    return Sphere(centre, radius, layerMask, triggers, true);
}
