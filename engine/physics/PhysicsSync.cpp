#include "engine/physics/PhysicsSync.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/BuiltShape.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SceneRecords.h"

namespace {

// Below these speeds for Bullet's deactivation time a body may sleep.
constexpr float kSleepLinearSpeed = 0.2f;
constexpr float kSleepAngularSpeed = 0.2f;
constexpr float kMinimumMass = 1e-7f;

using Placement = ColliderState::Placement;

bool Near(const btTransform& a, const btTransform& b) {
    constexpr btScalar tolerance = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a.getBasis()[r][c] - b.getBasis()[r][c]) > tolerance) return false;
    return true;
}

btScalar Volume(const ColliderState& c) {
    btVector3 min, max;
    c.shape->getAabb(btTransform::getIdentity(), min, max);
    btVector3 d = max - min;
    return std::max(d.x() * d.y() * d.z(), btScalar(1e-9));
}

btTransform TransformPose(const Transform& t) { return ToBt(t.position(), t.rotation()); }

template <typename T>
bool ByOrder(const T* x, const T* y) {
    return x->order < y->order;
}

}  // namespace

PhysicsSync::PhysicsSync(Host& host, BulletWorld& bullet, SceneRecords& records)
    : _host(host), _bullet(bullet), _records(records) {}

void PhysicsSync::ReportError(const std::string& text) {
    _host.log().Write(LogLevel::Error, text, _host.clock().realtimeSinceStartup);
}

void PhysicsSync::ReportShapeError(ColliderState& c, const std::string& error) {
    if (error == c.reportedShapeError) return;
    c.reportedShapeError = error;
    if (!error.empty()) ReportError(error);
}

// --- what changed

void PhysicsSync::Joined(BodyState& b) {
    b.transform->Watch();
    b.bt->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
    MarkPending(b);
    // Colliders at or below it may belong to it now.
    _walk.assign(1, b.transform);
    while (!_walk.empty()) {
        Transform* t = _walk.back();
        _walk.pop_back();
        for (ColliderState* c = _records.CollidersAt(*t); c; c = c->nextHere) {
            c->resolve = true;
            MarkPending(*c);
        }
        for (Transform* child : t->children())
            if (child->watchersAtOrBelow()) _walk.push_back(child);
    }
}

void PhysicsSync::Leaving(BodyState& b) {
    for (ColliderState* c : _records.colliders)
        if (c->body == &b) {
            SetPlacement(*c, Placement::None);
            c->body = nullptr;
            c->resolve = true;
            MarkPending(*c);
        }
    if (b.inWorld) _bullet.RemoveObject(*b.bt);
    b.inWorld = false;
    b.transform->Unwatch();
    std::erase(_pendingBodies, &b);
    std::erase_if(_stepped, [&](const Stepped& s) { return s.body == &b; });
}

void PhysicsSync::Joined(ColliderState& c) {
    c.transform->Watch();
    c.resolve = true;
    MarkPending(c);
}

void PhysicsSync::Leaving(ColliderState& c) {
    SetPlacement(c, Placement::None);
    c.transform->Unwatch();
    if (std::erase(_pendingColliders, &c)) ++_pendingGeneration;
}

void PhysicsSync::Retuned(ColliderState& c) {
    c.changed = true;
    MarkPending(c);
}

void PhysicsSync::MarkPending(ColliderState& c) {
    if (c.query.fresh) _staleViews.push_back(&c);
    c.query.fresh = false;
    if (!c.pending) {
        c.pending = true;
        if (c.placement == Placement::Lone) c.info.overlaid = true;
        _pendingColliders.push_back(&c);
    }
    // Queries then pass the body's Bullet object by and test each of its colliders themselves.
    if (c.placement == Placement::Solid) MarkPending(*c.body);
}

void PhysicsSync::MarkPending(BodyState& b) {
    if (b.pending) return;
    b.pending = true;
    b.info.overlaid = true;
    _pendingBodies.push_back(&b);
    if (_applying) return;
    for (ColliderState* s : b.solids) MarkPending(*s);
}

void PhysicsSync::MarkMoved(ColliderState& c) {
    c.moved = true;
    MarkPending(c);
}

void PhysicsSync::MarkMoved(BodyState& b) {
    b.moved = true;
    MarkPending(b);
}

void PhysicsSync::TakeChanges() {
    std::vector<Transform*>& changed = _host.changedTransforms();
    if (changed.empty()) return;
    for (size_t i = 0; i < changed.size(); ++i) {
        changed[i]->ClearChanged();
        Visit(*changed[i], false);
    }
    changed.clear();
}

void PhysicsSync::Visit(Transform& changed, bool afterWriteBack) {
    // Everything watched at or below a changed transform has moved with it.
    _walk.assign(1, &changed);
    while (!_walk.empty()) {
        Transform* t = _walk.back();
        _walk.pop_back();
        if (t->watched()) {
            if (BodyState* b = _records.BodyAt(*t); b && !(afterWriteBack && b->writtenBack)) MarkMoved(*b);
            for (ColliderState* c = _records.CollidersAt(*t); c; c = c->nextHere)
                if (!(afterWriteBack && c->placement == Placement::Solid && c->body->writtenBack)) MarkMoved(*c);
        }
        for (Transform* child : t->children())
            if (child->watchersAtOrBelow()) _walk.push_back(child);
    }
}

void PhysicsSync::TakeWriteBack(const std::vector<BodyState*>& written) {
    std::vector<Transform*>& changed = _host.changedTransforms();
    for (BodyState* b : written) {
        b->writtenBack = true;
        // Most bodies carry nothing but their own colliders, which Bullet has placed already.
        if (b->transform->watchersAtOrBelow() == 1 + b->solids.size()) b->transform->ClearChanged();
    }
    for (size_t i = 0; i < changed.size(); ++i) {
        Transform& t = *changed[i];
        if (!t.changeListed()) continue;
        t.ClearChanged();
        Visit(t, true);
    }
    changed.clear();
    for (BodyState* b : written) {
        b->writtenBack = false;
        if (b->kinematic) continue;
        // Bullet updates bounds before it moves bodies: until the next step they lag behind.
        b->stepped = true;
        b->info.overlaid = true;
        Stepped& s = _stepped.emplace_back();
        s.body = b;
        s.solidLayers = b->info.solidLayers;
    }
    _steppedBounded = _stepped.empty();
}

void PhysicsSync::BoundStepped() {
    if (_steppedBounded) return;
    _steppedBounded = true;
    const btVector3 far(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    for (Stepped& s : _stepped) {
        if (s.body->pending) {
            // Bounds that meet nothing: its shape may be gone already.
            s.min = far;
            s.max = -far;
            continue;
        }
        s.body->bt->getCollisionShape()->getAabb(s.body->bt->getWorldTransform(), s.min, s.max);
    }
}

void PhysicsSync::ForgetStepped() {
    for (const Stepped& s : _stepped) {
        s.body->stepped = false;
        if (!s.body->pending) s.body->info.overlaid = false;
    }
    _stepped.clear();
    _steppedBounded = true;
}

// --- to Bullet

void PhysicsSync::Apply() {
    TakeChanges();
    _applying = true;
    // Plain fields are not watched: a body's kind, mass, gravity and axes are compared here.
    for (auto& owned : _records.bodies) {
        BodyState& b = *owned;
        Rigidbody& rb = *b.component;
        if (rb.isKinematic != b.kinematic) {
            // A body switching between kinematic and dynamic may take or drop a mesh collider.
            for (ColliderState* c : _records.colliders)
                if (c->body == &b) {
                    c->resolve = true;
                    MarkPending(*c);
                }
            MarkPending(b);
        } else if ((!b.kinematic && rb.mass != b.mass) || rb.useGravity != b.useGravity ||
                   rb.constraints != b.constraints) {
            MarkPending(b);
        }
    }
    // In creation order, whatever order the changes came in.
    // Obstacles that turn every step come in the order they were made: mostly nothing to sort.
    if (!std::is_sorted(_pendingColliders.begin(), _pendingColliders.end(), ByOrder<ColliderState>))
        std::sort(_pendingColliders.begin(), _pendingColliders.end(), ByOrder<ColliderState>);
    for (size_t i = 0; i < _pendingColliders.size(); ++i) SyncCollider(*_pendingColliders[i]);
    if (!std::is_sorted(_pendingBodies.begin(), _pendingBodies.end(), ByOrder<BodyState>))
        std::sort(_pendingBodies.begin(), _pendingBodies.end(), ByOrder<BodyState>);
    for (size_t i = 0; i < _pendingBodies.size(); ++i) SyncBody(*_pendingBodies[i]);

    for (ColliderState* c : _pendingColliders) {
        c->pending = false;
        c->info.overlaid = false;
        c->query.fresh = false;
        c->query.ownShape.reset();
        c->query.ownMeshData.reset();
    }
    _pendingColliders.clear();
    ++_pendingGeneration;
    _staleViews.clear();
    for (BodyState* b : _pendingBodies) {
        b->pending = false;
        b->info.overlaid = b->stepped;
    }
    _pendingBodies.clear();
    _applying = false;
}

void PhysicsSync::SyncCollider(ColliderState& c) {
    Transform& t = *c.transform;
    const bool moved = c.moved;
    c.moved = false;
    const int layer = c.object->layer();
    Collider& comp = *c.component;

    // A moved collider may have been re-parented to another body; a root that stays a root can
    // only gain a body by one joining, which asks for resolve.
    const bool root = !t.parent();
    const bool reparented = moved && !(root && c.root);
    c.root = root;
    if (reparented || c.resolve) {
        c.resolve = false;
        BodyState* body = _records.FindBody(t);
        if (body != c.body) {
            SetPlacement(c, Placement::None);
            c.body = body;
        }
    }
    if (layer != c.layer) {
        c.layer = layer;
        // Bullet filters pairs when they first overlap: a lone object goes in again to be filtered afresh.
        if (c.placement == Placement::Lone) SetPlacement(c, Placement::None);
        // A body keeps the layers of its solids for the queries' first filter.
        if (c.placement == Placement::Solid && c.body) TakeOut(*c.body);
    }
    if (c.changed || !c.shapeBuilt) {
        c.changed = false;
        if (comp.isTrigger() != c.trigger) {
            SetPlacement(c, Placement::None);
            c.trigger = comp.isTrigger();
        }
        ColliderShape asked = comp.Shape();
        Vec3 scale = t.lossyScale();
        if (!c.shapeBuilt || !(asked == c.described) || !(scale == c.scale)) {
            SetPlacement(c, Placement::None);
            BuildShape(c, asked, scale);
        }
        float friction = std::sqrt(std::max(0.0f, comp.dynamicFriction()));
        float restitution = std::sqrt(Mathf::Clamp01(comp.bounciness()));
        if (friction != c.friction || restitution != c.restitution) {
            c.friction = friction;
            c.restitution = restitution;
            if (c.placement == Placement::Lone) {
                c.lone->setFriction(friction);
                c.lone->setRestitution(restitution);
            } else if (c.placement == Placement::Solid) {
                TakeOut(*c.body);
            }
        }
    } else if (moved) {
        // A new scale comes with a move; the setters flag everything else.
        Vec3 scale = root ? t.localScale() : t.lossyScale();
        if (!(scale == c.scale)) {
            SetPlacement(c, Placement::None);
            BuildShape(c, ColliderShape(c.described), scale);
        }
    }

    Placement wanted = WantedPlacement(c);
    if (wanted != c.placement) {
        SetPlacement(c, wanted);  // placed where the transform is now
        return;
    }
    if (!moved) return;
    if (c.placement == Placement::Solid) {
        btTransform local = LocalPoseInBody(c);
        if (!Near(local, c.localPose)) {
            c.localPose = local;
            TakeOut(*c.body);
        }
    } else if (c.placement == Placement::Lone) {
        MoveLone(c);
    }
}

Placement PhysicsSync::WantedPlacement(ColliderState& c) {
    if (!c.shape) return Placement::None;
    if (!c.body || c.trigger) return Placement::Lone;
    if (c.described.kind == ColliderShape::Kind::Mesh && !c.body->component->isKinematic) {
        if (!c.reportedMeshOnDynamicBody)
            ReportError(
                fmt::format("MeshCollider on \"{}\" belongs to the dynamic Rigidbody on \"{}\": a triangle mesh "
                            "can only be static or kinematic, so it is left out",
                            c.component->gameObject().name, c.body->component->gameObject().name));
        c.reportedMeshOnDynamicBody = true;
        return Placement::None;
    }
    return Placement::Solid;
}

void PhysicsSync::SetPlacement(ColliderState& c, Placement placement) {
    if (c.placement == placement) return;
    if (c.placement == Placement::Solid) {
        std::erase(c.body->solids, &c);
        // The body's shape refers to this collider's shape.
        TakeOut(*c.body);
    } else if (c.placement == Placement::Lone) {
        _bullet.RemoveObject(*c.lone);
        c.lone.reset();
    }
    c.placement = placement;
    if (placement == Placement::Solid) {
        auto& solids = c.body->solids;
        solids.insert(std::lower_bound(solids.begin(), solids.end(), &c, ByOrder<ColliderState>), &c);
        c.localPose = LocalPoseInBody(c);
        TakeOut(*c.body);
    } else if (placement == Placement::Lone) {
        BuildLone(c);
    }
}

void PhysicsSync::BuildShape(ColliderState& c, const ColliderShape& described, Vec3 scale) {
    c.described = described;
    c.scale = scale;
    c.shapeBuilt = true;
    // The mesh shape refers to the mesh data: let it go first.
    c.shape.reset();
    c.meshData.reset();
    c.reportedMeshOnDynamicBody = false;
    std::string error;
    BuiltShape built = BuiltShape::Build(described, scale, *c.component, &error);
    ReportShapeError(c, error);
    c.meshData = std::move(built.meshData);
    c.shape = std::move(built.shape);
}

btTransform PhysicsSync::CurrentPose(const Transform& t, Vec3 center) {
    // One walk up the parents for the point and the turn together.
    Vec3 p = center;
    Quaternion q = Quaternion::Identity();
    for (const Transform* at = &t; at; at = at->parent()) {
        p = at->localRotation() * Vec3::Scale(at->localScale(), p) + at->localPosition();
        q = at->localRotation() * q;
    }
    return ToBt(p, q);
}

btTransform PhysicsSync::ColliderWorldPose(const ColliderState& c) const {
    const Transform& t = *c.transform;
    if (c.root) {
        const Quaternion q = t.localRotation();
        return ToBt(t.localPosition() + q * Vec3::Scale(t.localScale(), c.described.center), q);
    }
    return CurrentPose(t, c.described.center);
}

btTransform PhysicsSync::LocalPoseInBody(const ColliderState& c) const {
    const Transform& bodyTransform = *c.body->transform;
    // On the body's own object the pose is exact, so code moving the body never looks like a
    // collider moving within it.
    if (c.transform == &bodyTransform)
        return btTransform(btQuaternion::getIdentity(), ToBt(Vec3::Scale(c.scale, c.described.center)));
    return TransformPose(bodyTransform).inverse() * ColliderWorldPose(c);
}

void PhysicsSync::BuildLone(ColliderState& c) {
    // World geometry that code has moved, and triggers that ride on a body, move as kinematic objects
    // so that Bullet gives them the velocity of their move.
    const bool kinematic = c.body || c.everMoved;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = ColliderWorldPose(c);
    c.lone = std::make_unique<btRigidBody>(info);
    int flags = c.lone->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.lone->setCollisionFlags(flags);
    if (kinematic) c.lone->setActivationState(DISABLE_DEACTIVATION);
    c.lone->setFriction(c.friction);
    c.lone->setRestitution(c.restitution);
    c.loneKinematic = kinematic;
    c.info = PhysicsObjectInfo{c.body, &c, c.layer, c.trigger, false, true};
    c.lone->setUserPointer(&c.info);
    _bullet.AddObject(*c.lone);
}

void PhysicsSync::MoveLone(ColliderState& c) {
    if (!c.loneKinematic) {
        // Static geometry that code moves acts as a kinematic object from now on. The old pose stays
        // as Bullet's last one, so this first move has its velocity too.
        _bullet.RemoveObject(*c.lone);
        int flags = (c.lone->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
        c.lone->setCollisionFlags(flags);
        c.lone->forceActivationState(DISABLE_DEACTIVATION);
        c.loneKinematic = true;
        c.everMoved = true;
        _bullet.AddObject(*c.lone);
    }
    // Bullet updates a kinematic object's bounds at the start of its step.
    c.lone->setWorldTransform(ColliderWorldPose(c));
}

void PhysicsSync::TakeOut(BodyState& b) {
    if (b.inWorld) {
        _bullet.RemoveObject(*b.bt);
        b.inWorld = false;
    }
    b.dirty = true;
    MarkPending(b);
}

void PhysicsSync::SyncBody(BodyState& b) {
    Rigidbody& rb = *b.component;
    Transform& t = *b.transform;
    if (rb.isKinematic != b.kinematic || b.object->layer() != b.layer) TakeOut(b);
    const bool moved = b.moved, teleported = b.teleported;
    b.moved = false;
    b.teleported = false;
    if (b.dirty) {
        RebuildBody(b);
        b.root = !t.parent();
        return;
    }
    if (!b.kinematic && rb.mass != b.mass) ApplyMass(b);
    if (rb.useGravity != b.useGravity) ApplyGravity(b);
    if (rb.constraints != b.constraints) ApplyConstraints(b);
    if (moved) {
        b.root = !t.parent();
        btTransform pose = TransformPose(t) * b.offset;
        b.bt->setWorldTransform(pose);
        // A kinematic body keeps its last pose as Bullet's previous one and gets the move's
        // velocity, unless it was teleported.
        if (!b.kinematic || teleported) b.bt->setInterpolationWorldTransform(pose);
        if (!b.kinematic) b.bt->activate(true);
    }
}

void PhysicsSync::RebuildBody(BodyState& b) {
    if (b.inWorld) _bullet.RemoveObject(*b.bt);
    Rigidbody& rb = *b.component;
    const bool wasKinematic = b.kinematic;
    b.kinematic = rb.isKinematic;
    b.layer = b.object->layer();

    auto oldCompound = std::move(b.compound);
    btCollisionShape* shape = &_emptyShape;
    b.offset = btTransform::getIdentity();
    if (b.solids.size() == 1) {
        shape = b.solids[0]->shape.get();
        b.offset = b.solids[0]->localPose;
    } else if (b.solids.size() > 1) {
        // The centre of mass is the volume-weighted middle of the colliders.
        btVector3 centre(0, 0, 0);
        btScalar total = 0;
        for (ColliderState* s : b.solids) {
            btScalar v = Volume(*s);
            centre += s->localPose.getOrigin() * v;
            total += v;
        }
        b.offset = btTransform(btQuaternion::getIdentity(), centre / total);
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        btTransform toCentre = b.offset.inverse();
        for (ColliderState* s : b.solids) b.compound->addChildShape(toCentre * s->localPose, s->shape.get());
        shape = b.compound.get();
    }
    b.offsetInverse = b.offset.inverse();
    b.bt->setCollisionShape(shape);
    oldCompound.reset();

    const bool overlaid = b.info.overlaid;
    b.info = PhysicsObjectInfo{&b, nullptr, b.layer, false, !b.kinematic, !b.solids.empty()};
    b.info.overlaid = overlaid;
    b.info.solidLayers = 0;
    for (ColliderState* s : b.solids) b.info.solidLayers |= 1u << s->layer;
    float friction = b.solids.empty() ? std::sqrt(0.6f) : b.solids[0]->friction;
    float restitution = b.solids.empty() ? 0.0f : b.solids[0]->restitution;
    b.bt->setFriction(friction);
    b.bt->setRestitution(restitution);

    if (b.kinematic != wasKinematic) {
        b.bt->setLinearVelocity(btVector3(0, 0, 0));
        b.bt->setAngularVelocity(btVector3(0, 0, 0));
    }
    ApplyMass(b);
    ApplyConstraints(b);
    btTransform pose = TransformPose(*b.transform) * b.offset;
    b.bt->setWorldTransform(pose);
    b.bt->setInterpolationWorldTransform(pose);
    if (b.kinematic) b.bt->forceActivationState(DISABLE_DEACTIVATION);
    else b.bt->forceActivationState(ACTIVE_TAG);
    _bullet.AddObject(*b.bt);
    ApplyGravity(b);  // after joining: Bullet gives a joining body the world's gravity
    b.inWorld = true;
    b.dirty = false;
}

void PhysicsSync::ApplyMass(BodyState& b) {
    b.mass = b.component->mass;
    if (b.kinematic) {
        b.bt->setMassProps(0, btVector3(0, 0, 0));
    } else {
        float mass = std::max(b.mass, kMinimumMass);
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of radius 0.5
        else b.bt->getCollisionShape()->calculateLocalInertia(mass, inertia);
        b.bt->setMassProps(mass, inertia);
    }
    // setMassProps marks a massless body static; we say what it is.
    int flags = b.bt->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.bt->setCollisionFlags(flags);
    b.bt->updateInertiaTensor();
    ApplyGravity(b);  // Bullet keeps gravity as a force, which depends on the mass
}

void PhysicsSync::ApplyGravity(BodyState& b) {
    b.useGravity = b.component->useGravity;
    int flags = b.bt->getFlags();
    b.bt->setFlags(b.useGravity ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY));
    b.bt->setGravity(b.useGravity && !b.kinematic ? _bullet.world().getGravity() : btVector3(0, 0, 0));
}

void PhysicsSync::ApplyConstraints(BodyState& b) {
    b.constraints = b.component->constraints;
    b.bt->setLinearFactor(LinearMask(b.constraints));
    b.bt->setAngularFactor(AngularMask(b.constraints));
}

void PhysicsSync::SetGravity(const btVector3& g) {
    _bullet.world().setGravity(g);
    for (auto& b : _records.bodies) ApplyGravity(*b);
}
