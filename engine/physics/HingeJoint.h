#pragma once

#include "engine/physics/Joint.h"

// A joint that lets its body turn about one axis only (a door, a pendulum), free to swing or
// held between two angles. It has no motor: what turns it is gravity and pushes.
class HingeJoint final : public Joint {
public:
    Vec3 axis{1, 0, 0};  // in this object's frame
    bool useLimits = false;
    float minAngle = -45;  // degrees
    float maxAngle = 45;

    static void Fields(FieldSet<HingeJoint>& f) {
        JointFields(f);
        f.Field("axis", &HingeJoint::axis);
        f.Field("useLimits", &HingeJoint::useLimits);
        f.Field("minAngle", &HingeJoint::minAngle, {-180, 180});
        f.Field("maxAngle", &HingeJoint::maxAngle, {-180, 180});
    }

    // The angle turned from where it was made, degrees; 0 while not connected.
    float angle() const;

protected:
    btTypedConstraint* Make(btRigidBody& a, btRigidBody* b, const btTransform& frameInA,
                            const btTransform& frameInB) override;
    Vec3 Axis() const override { return axis; }

private:
    btTypedConstraint* _hinge = nullptr;
};
