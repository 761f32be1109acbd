/*
 * Finds a hit's body and transform through its collider at each call, so a hit without a collider
 * gives null for both.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
    if (Rigidbody* body = rigidbody()) return &body->transform();
    return collider ? &collider->transform() : nullptr;
}
