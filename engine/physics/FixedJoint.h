#pragma once

#include "engine/physics/Joint.h"

// A joint that holds its body fast to another one (or to the world) where they are when it is made.
class FixedJoint final : public Joint {
public:
    static void Fields(FieldSet<FixedJoint>& f) { JointFields(f); }

protected:
    btTypedConstraint* Make(btRigidBody& a, btRigidBody* b, const btTransform& frameInA,
                            const btTransform& frameInB) override;
};
