/*
 * Pulls a body towards its rest place on the connected body by setting its velocity each physics
 * step. While the body is kinematic the anchor is retaken, so simulation starts from the current
 * pose.
 */
#include "game/characters/RagdollJoint.h"


void RagdollJoint::Awake() { TakeRestPlace(); }

void RagdollJoint::TakeRestPlace() {
    if (connectedBody) _anchor = connectedBody->transform().InverseTransformPoint(transform().position());
}

void RagdollJoint::FixedUpdate() {
    auto* own = GetComponent<Rigidbody>();
    if (!own || !connectedBody) return;
    if (own->isKinematic) {
        TakeRestPlace();
        return;
    }
    const Vec3 restPlace = connectedBody->transform().TransformPoint(_anchor);
    const Vec3 gap = restPlace - transform().position();
    own->SetVelocity(connectedBody->velocity() + gap * (stiffness / Time::fixedDeltaTime()));
}
