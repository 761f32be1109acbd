/*
 * Fixes body a to b in the given frames, with Bullet's shared fixed body standing in when b is
 * null.
 */
#include "engine/physics/FixedJoint.h"

#include "engine/physics/BulletIncludes.h"

btTypedConstraint* FixedJoint::Make(btRigidBody& a, btRigidBody* b, const btTransform& frameInA,
                                    const btTransform& frameInB) {
    const btTransform& inA = frameInA;
    const btTransform& inB = frameInB;
    return new btFixedConstraint(a, b ? *b : btTypedConstraint::getFixedBody(), inA, inB);
}
