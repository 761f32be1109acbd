/*
 * Pushes on each physics step of contact, solid or trigger; acceleration mode gives light and
 * heavy bodies the same gain, and colliders without a body are passed over.
 */
#include "game/level/Ramp.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

void Ramp::OnCollisionStay(const Collision& collision) {
    if (collision.rigidbody) collision.rigidbody->AddForce(Direction * Acceleration, ForceMode::Acceleration);
}

void Ramp::OnTriggerStay(Collider& other) {
    if (Rigidbody* body = other.attachedRigidbody()) body->AddForce(Direction * Acceleration, ForceMode::Acceleration);
}
