/*
 * Builds a Bullet hinge from the given frames, with optional limits, and reads its angle back in
 * degrees.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/physics/BulletIncludes.h"

#include <algorithm>

btTypedConstraint* HingeJoint::Make(btRigidBody& a, btRigidBody* b, const btTransform& frameInA,
                                    const btTransform& frameInB) {
    const btTransform& inA = frameInA;
    const btTransform& inB = frameInB;
    auto* hinge = b ? new btHingeConstraint(a, *b, inA, inB) : new btHingeConstraint(a, inA);
    if (useLimits) {
        // Limits given as 45 and -45 become -45 to 45.
        const float lo = std::min(minAngle, maxAngle), hi = std::max(minAngle, maxAngle);
        hinge->setLimit(lo * Mathf::Deg2Rad, hi * Mathf::Deg2Rad);
    }
    _hinge = hinge;
    return hinge;
}

float HingeJoint::angle() const {
    // _hinge keeps its old address after the constraint is dropped, so connected() must guard the
    // cast.
    if (!connected() || !_hinge) return 0;
    return static_cast<btHingeConstraint*>(_hinge)->getHingeAngle() * Mathf::Rad2Deg;
}
