/*
 * Carries the component's calls to its Bullet body through _state, which is null while the object
 * is out of the physics world. In the world, velocities reach Bullet at once, while forces and
 * move targets are only stored in the state for the next step. Outside it, velocities are kept in
 * fields, moves become plain transform writes and forces are dropped. OnEnable and OnDisable join
 * and leave the scene.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Transform.h"
#include "engine/physics/BodyState.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

Vec3 Rigidbody::velocity() const { return _state ? FromBt(_state->bt->getLinearVelocity()) : _velocity; }

void Rigidbody::SetVelocity(Vec3 v) {
    // Tested before isKinematic, so a kinematic body outside the world still stores the velocity.
    if (!_state) {
        _velocity = v;
        return;
    }
    if (isKinematic) return;  // a kinematic body's velocity comes from its moves
    _state->bt->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a sleeping Bullet body by itself; a zero velocity leaves it
    // asleep.
    if (v.SqrMagnitude() != 0) _state->bt->activate(true);
}

Vec3 Rigidbody::angularVelocity() const { return _state ? FromBt(_state->bt->getAngularVelocity()) : _angularVelocity; }

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (!_state) {
        _angularVelocity = w;
        return;
    }
    if (isKinematic) return;
    _state->bt->setAngularVelocity(ToBt(w));
    if (w.SqrMagnitude() != 0) _state->bt->activate(true);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!_state || isKinematic) return;
    btVector3 f = ToBt(force);
    // Each mode has its own sum, so calls made before a step add up, and nothing is scaled by mass
    // or time here.
    switch (mode) {
        case ForceMode::Force: _state->force += f; break;
        case ForceMode::Acceleration: _state->acceleration += f; break;
        case ForceMode::Impulse: _state->impulse += f; break;
        case ForceMode::VelocityChange: _state->velocityChange += f; break;
    }
}

// Turns the force from the object's axes to world axes; the object's scale plays no part.
void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) { AddForce(transform().rotation() * force, mode); }

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!_state || isKinematic) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: _state->torque += t; break;
        case ForceMode::Acceleration: _state->angularAcceleration += t; break;
        case ForceMode::Impulse: _state->angularImpulse += t; break;
        case ForceMode::VelocityChange: _state->angularVelocityChange += t; break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    AddForce(force, mode);
    // The arm runs from the centre of mass to the point, so a force whose line passes through the
    // centre adds no torque.
    AddTorque(Vec3::Cross(position - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
    Vec3 centre = worldCenterOfMass();
    float distance = Vec3::Distance(centre, position);
    if (radius > 0 && distance > radius) return;
    // With force 100, radius 10 and distance 4, fade is 0.6 and the push 60. The test above keeps
    // fade from going negative.
    float fade = radius > 0 ? 1 - distance / radius : 1;
    // Only the direction uses the lowered point; the fade keeps the real distance.
    Vec3 from = position - Vec3::Up() * upwardsModifier;
    AddForce((centre - from).Normalized() * (force * fade), mode);
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quaternion Rigidbody::rotation() const { return transform().rotation(); }
// A kinematic body put elsewhere this way does not sweep there: it would throw whatever stands at
// its new place with the speed of the jump (a respawn from below the course, hundreds of m/s).
void Rigidbody::SetPosition(Vec3 p) {
    if (_state) _state->teleported = true;
    transform().SetPosition(p);
}
void Rigidbody::SetRotation(Quaternion q) {
    if (_state) _state->teleported = true;
    transform().SetRotation(q);
}

void Rigidbody::MovePosition(Vec3 p) {
    // A later call before the step replaces this target rather than adding to it.
    if (_state) _state->movePosition = ToBt(p);
    else transform().SetPosition(p);
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (_state) _state->moveRotation = ToBt(q.Normalized());
    else transform().SetRotation(q);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    const Transform& t = transform();
    if (!_state) return t.position();
    // Built on the transform, not on Bullet's own pose, so a transform set since the last step
    // already counts.
    return FromBt((ToBt(t.position(), t.rotation()) * _state->offset).getOrigin());
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    // At 2 rad/s, a point 3 m from the axis adds 6 m/s to the centre's velocity.
    return velocity() + Vec3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void Rigidbody::Sleep() {
    if (!_state || isKinematic) return;
    // Both speeds are cleared first, or the body would carry on with them when woken.
    _state->bt->setLinearVelocity(btVector3(0, 0, 0));
    _state->bt->setAngularVelocity(btVector3(0, 0, 0));
    _state->bt->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (_state && !isKinematic) _state->bt->activate(true);
}

bool Rigidbody::IsSleeping() const { return _state && _state->bt->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::OnEnable() { host().System<PhysicsWorld>().scene().Add(*this); }

void Rigidbody::OnDisable() { host().System<PhysicsWorld>().scene().Remove(*this); }
