/*
 * Ties the engine's rigidbodies and colliders to their Bullet counterparts and advances the
 * simulation. Add and Remove create and dissolve the records through which a component and its
 * Bullet object find each other, and report each change to _sync. Step then applies those changes,
 * turns queued forces and moves into velocities and poses, lets Bullet advance once, writes the
 * results to the transforms and gathers contacts. Components hold plain pointers into the records,
 * so these are nulled whenever a record goes.
 */
#include "engine/physics/PhysicsScene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Keeps the division by mass finite for a mass of 0.
constexpr float kMinimumMass = 1e-7f;

// Counts the ancestors: 0 for a transform without a parent. WriteBack sorts by it.
int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

PhysicsScene::PhysicsScene(Host& host)
    : _host(host), _sync(host, _bullet, _records), _queries(_bullet, _sync, _records), _gatherer(_bullet) {}

PhysicsScene::~PhysicsScene() {
    // Bullet's world reads its objects while it is destroyed: take them out first.
    btDiscreteDynamicsWorld& world = _bullet.world();
    for (ColliderState* c : _records.colliders) {
        if (c->lone && c->lone->isInWorld()) world.removeRigidBody(c->lone.get());
        // The component may outlive the scene, so it must not keep a pointer into the records.
        c->component->_state = nullptr;
    }
    for (auto& b : _records.bodies) {
        // Joints are dealt with while the body is still in the world, in the same order as in
        // Remove.
        Joint::BodyLeaving(world, *b->bt);
        if (b->inWorld) world.removeRigidBody(b->bt.get());
        b->component->_state = nullptr;
    }
}

Vec3 PhysicsScene::gravity() const { return FromBt(const_cast<BulletWorld&>(_bullet).world().getGravity()); }

void PhysicsScene::SetGravity(Vec3 g) { _sync.SetGravity(ToBt(g)); }

void PhysicsScene::IgnoreLayerCollision(int a, int b, bool ignore) {
    // A false return means there is nothing to filter again, which spares taking out and adding
    // every object.
    if (!_bullet.SetIgnoreLayerCollision(a, b, ignore)) return;
    // Bullet filters pairs when they first overlap: put every object in again to filter afresh.
    for (ColliderState* c : _records.colliders)
        if (c->placement == ColliderState::Placement::Lone) {
            // Only colliders with an object of their own are handled here; those in a body follow
            // with the body below.
            _bullet.RemoveObject(*c->lone);
            _bullet.AddObject(*c->lone);
        }
    for (auto& body : _records.bodies)
        if (body->inWorld) {
            _bullet.RemoveObject(*body->bt);
            _bullet.AddObject(*body->bt);
        }
}

int PhysicsScene::bulletObjectCount() const {
    return const_cast<BulletWorld&>(_bullet).world().getNumCollisionObjects();
}

// --- joining and leaving

void PhysicsScene::Add(Rigidbody& rb) {
    auto b = std::make_unique<BodyState>();
    b->component = &rb;
    b->object = &rb.gameObject();
    b->transform = &rb.transform();
    b->order = rb.GetInstanceID();
    // There is no motion state, so the pose lives in the Bullet body itself; ApplyQueued writes it
    // and WriteBack reads it there. The shape is a shared empty one to begin with.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &_sync.emptyShape(), btVector3(1, 1, 1));
    b->bt = std::make_unique<btRigidBody>(info);
    // Velocities set before the body joined were kept in the component. They move to Bullet, and
    // the component's copies are cleared.
    b->bt->setLinearVelocity(ToBt(rb._velocity));
    b->bt->setAngularVelocity(ToBt(rb._angularVelocity));
    rb._velocity = {};
    rb._angularVelocity = {};
    b->info.body = b.get();
    // Bullet keeps this raw address, so the record must not move. The list holds unique_ptrs, and
    // its growth moves only those.
    b->bt->setUserPointer(&b->info);
    rb._state = b.get();
    TransformWatch& watch = _records.WatchOf(*b->transform);
    // The first body on a transform stays the watched one.
    if (!watch.body) watch.body = b.get();
    // Taken before the move, after which b is empty.
    BodyState& state = *b;
    _records.bodies.push_back(std::move(b));
    _sync.Joined(state);
}

void PhysicsScene::Remove(Rigidbody& rb) {
    BodyState* b = rb._state;
    if (!b) return;
    Joint::BodyLeaving(_bullet.world(), *b->bt);
    _sync.Leaving(*b);
    rb._state = nullptr;
    if (TransformWatch* watch = b->transform->watch(); watch && watch->body == b) watch->body = nullptr;
    _records.Unwatched(*b->transform);
    // Destroys the record and its Bullet body, so it comes after everything that still uses b.
    std::erase_if(_records.bodies, [&](const std::unique_ptr<BodyState>& p) { return p.get() == b; });
}

void PhysicsScene::Add(Collider& collider) {
    ColliderState* c = _records.colliderPool.Take();
    c->component = &collider;
    c->object = &collider.gameObject();
    c->transform = &collider.transform();
    c->order = collider.GetInstanceID();
    c->info.collider = c;
    collider._state = c;
    _records.colliders.push_back(c);
    // Last on its object, so the object's colliders stay in creation order.
    ColliderState** at = &_records.WatchOf(*c->transform).colliders;
    while (*at) at = &(*at)->nextHere;
    *at = c;
    _sync.Joined(*c);
}

void PhysicsScene::Remove(Collider& collider) {
    ColliderState* c = collider._state;
    if (!c) return;
    _sync.Leaving(*c);
    collider._state = nullptr;
    std::erase(_records.colliders, c);
    for (ColliderState** at = &c->transform->watch()->colliders; *at; at = &(*at)->nextHere)
        if (*at == c) {
            *at = c->nextHere;
            break;
        }
    // Comes after the unlinking, so the watch no longer lists this collider.
    _records.Unwatched(*c->transform);
    // The mesh shape refers to the mesh data: let it go first.
    c->shape.reset();
    _records.colliderPool.Give(c);
    _contacts.Forget(collider);
}

void PhysicsScene::Retuned(Collider& collider) {
    if (collider._state) _sync.Retuned(*collider._state);
}

// Null when the records find no body for the collider's transform.
Rigidbody* PhysicsScene::AttachedBodyOf(const Collider& collider) const {
    BodyState* b = _records.FindBody(collider.transform());
    return b ? b->component : nullptr;
}

// --- the step

void PhysicsScene::Step(float dt) {
    // The order matters: changes must be in the world before queued forces act on it, and both
    // before Bullet steps.
    _sync.ForgetStepped();
    _sync.Apply();
    ApplyQueued(dt);
    _gatherer.Clear();
    // Exactly one step of dt: the host runs the fixed-step loop.
    _bullet.world().stepSimulation(dt, 0, dt);
    // Fills _writeBack, which the next call passes on to _sync.
    WriteBack(dt);
    _sync.TakeWriteBack(_writeBack);
    _gatherer.Gather(_contacts, _host.hasContactHearers());
}

void PhysicsScene::ApplyQueued(float dt) {
    const btVector3 zero(0, 0, 0);
    for (auto& owned : _records.bodies) {
        BodyState& b = *owned;
        if (b.inWorld && (b.movePosition || b.moveRotation)) {
            // Starting from the current pose lets a move of position alone keep the rotation, and
            // the other way round.
            btTransform object = ObjectPoseOf(b);
            if (b.movePosition) object.setOrigin(*b.movePosition);
            if (b.moveRotation) object.setRotation(*b.moveRotation);
            // The body's frame sits at an offset from the object's. Without rotation, an object at
            // (1, 0, 0) with an offset of (0, 0.5, 0) puts the body at (1, 0.5, 0).
            btTransform pose = object * b.offset;
            b.bt->setWorldTransform(pose);
            if (!b.kinematic) {
                // Without this a dynamic body would keep its old interpolation pose. A kinematic
                // body does keep it, because Bullet derives its velocity from the old and new
                // poses.
                b.bt->setInterpolationWorldTransform(pose);
                b.bt->activate(true);
            }
            // Makes WriteBack take the body even if it is kinematic or asleep.
            b.movedThisStep = true;
        }
        if (b.inWorld && !b.kinematic) {
            const btScalar invMass = 1 / std::max(b.mass, kMinimumMass);
            // Forces and accelerations act over dt, impulses and velocity changes at once. With
            // mass 2 and dt 0.02, a force of 10 adds 0.1 and an impulse of 10 adds 5.
            btVector3 dv = (b.force * invMass + b.acceleration) * dt + b.impulse * invMass + b.velocityChange;
            const btVector3 turn = b.torque * dt + b.angularImpulse;
            btVector3 dw = b.angularAcceleration * dt + b.angularVelocityChange;
            if (turn.x() != 0 || turn.y() != 0 || turn.z() != 0) dw += b.bt->getInvInertiaTensorWorld() * turn;
            // Wakes the body only for a real change; waking it at every step would never let it
            // sleep.
            if (!dv.fuzzyZero() || !dw.fuzzyZero()) b.bt->activate(true);
            // Frozen axes take no velocity, whatever code set.
            btVector3 v = (b.bt->getLinearVelocity() + dv) * b.bt->getLinearFactor();
            btVector3 w = (b.bt->getAngularVelocity() + dw) * b.bt->getAngularFactor();
            b.bt->setLinearVelocity(v);
            b.bt->setAngularVelocity(w);
            b.stepStartVelocity = v;
        }
        // Cleared for kinematic bodies and those outside the world too, so nothing piles up and
        // acts at a later step.
        b.force = b.acceleration = b.impulse = b.velocityChange = zero;
        b.torque = b.angularAcceleration = b.angularImpulse = b.angularVelocityChange = zero;
        b.movePosition.reset();
        b.moveRotation.reset();
    }
}

void PhysicsScene::WriteBack(float dt) {
    _writeBack.clear();
    for (auto& b : _records.bodies)
        if (b->inWorld && ((!b->kinematic && b->bt->isActive()) || b->movedThisStep)) _writeBack.push_back(b.get());
    // Parents first, so that a body below another ends where Bullet put it.
    bool nested = false;
    for (BodyState* b : _writeBack) nested = nested || b->transform->parent();
    // Setting a parent's transform carries its children along, so a child's own pose must be
    // written after it. The sort is skipped when no body has a parent.
    if (nested)
        std::stable_sort(_writeBack.begin(), _writeBack.end(), [](const BodyState* x, const BodyState* y) {
            return Depth(*x->transform) < Depth(*y->transform);
        });

    for (BodyState* b : _writeBack) {
        Rigidbody& rb = *b->component;
        Transform& t = *b->transform;
        // A body moved in this step takes the other branch, as its rotation may have been set on
        // purpose.
        if (!b->kinematic && !b->movedThisStep && HasAll(b->constraints, RigidbodyConstraints::FreezeRotation)) {
            // The transform keeps its rotation exactly; Bullet's copy turns by rounding at most.
            t.SetPosition(FromBt(b->bt->getWorldTransform()(b->offsetInverse.getOrigin())));
        } else {
            btTransform object = ObjectPoseOf(*b);
            t.SetPositionAndRotation(FromBt(object.getOrigin()), FromBt(object.getRotation()));
        }
        // Reset only now, since both the choice of bodies and the branch above read it.
        b->movedThisStep = false;
        b->root = !t.parent();
        for (ColliderState* s : b->solids) s->root = !s->transform->parent();
        if (b->kinematic) continue;

        // Drag as game engines apply it, in place of Bullet's damping.
        btVector3 v = b->bt->getLinearVelocity() * (1 / (1 + std::max(0.0f, rb.drag) * dt));
        // Dividing by 1 + drag * dt slows the body but never reverses it, however large the drag.
        // A drag of 0.5 with dt 0.02 scales by 1 / 1.01, and a negative drag counts as 0.
        btVector3 w = b->bt->getAngularVelocity() * (1 / (1 + std::max(0.0f, rb.angularDrag) * dt));
        const btScalar maxW = std::max(0.0f, rb.maxAngularVelocity);
        // With a limit of 0 a resting body fails this strict comparison, so there is no division
        // by a zero length.
        if (w.length2() > maxW * maxW) w *= maxW / w.length();
        // The factors clear the frozen axes again, so the next step starts without velocity on
        // them.
        b->bt->setLinearVelocity(v * b->bt->getLinearFactor());
        b->bt->setAngularVelocity(w * b->bt->getAngularFactor());
    }
}
