/*
 * Ties a collider to the physics scene: enabling adds it, disabling removes it, and a changed
 * value is passed on only while the scene holds state for it.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

Rigidbody* Collider::attachedRigidbody() const {
    // A collider the scene does not hold has no body on record, so its parents are searched
    // instead.
    if (_state) return host().System<PhysicsWorld>().scene().AttachedBodyOf(*this);
    return GetComponentInParent<Rigidbody>();
}

void Collider::Changed() {
    if (_state) host().System<PhysicsWorld>().scene().Retuned(*this);
}

void Collider::OnEnable() { host().System<PhysicsWorld>().scene().Add(*this); }

void Collider::OnDisable() { host().System<PhysicsWorld>().scene().Remove(*this); }
