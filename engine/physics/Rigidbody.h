#pragma once

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/data/FieldSet.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"

struct BodyState;

// Puts its object under physics: the colliders on it and below it move as one body, and the
// object's transform follows the body after each physics step. A transform that code sets moves
// the body before the next step. Velocity set and forces added now act in the next step.
class Rigidbody final : public Component {
public:
    float mass = 1;                // kg
    float drag = 0;                // each step: v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;     // the same for the angular velocity
    float maxAngularVelocity = 7;  // radians per second
    bool useGravity = true;
    bool isKinematic = false;  // moved only by code, pushes dynamic bodies, is not pushed
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    static void Fields(FieldSet<Rigidbody>& f) {
        using C = RigidbodyConstraints;
        f.Field("mass", &Rigidbody::mass, {1e-7, 1e9});
        f.Field("drag", &Rigidbody::drag, {0, 1e9});
        f.Field("angularDrag", &Rigidbody::angularDrag, {0, 1e9});
        f.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity, {0, 1e9});
        f.Field("useGravity", &Rigidbody::useGravity);
        f.Field("isKinematic", &Rigidbody::isKinematic);
        f.Enum("constraints", &Rigidbody::constraints,
               {{"None", C::None},
                {"FreezePositionX", C::FreezePositionX},
                {"FreezePositionY", C::FreezePositionY},
                {"FreezePositionZ", C::FreezePositionZ},
                {"FreezeRotationX", C::FreezeRotationX},
                {"FreezeRotationY", C::FreezeRotationY},
                {"FreezeRotationZ", C::FreezeRotationZ},
                {"FreezePosition", C::FreezePosition},
                {"FreezeRotation", C::FreezeRotation},
                {"FreezeAll", C::FreezeAll}});
    }

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    // Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A force at a world point also turns the body about its centre of mass.
    void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    // Pushes away from `position`, fading to nothing at `radius` (a radius of 0 does not fade);
    // upwardsModifier lowers the apparent centre of the explosion to lift the body.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    Vec3 position() const;
    Quaternion rotation() const;
    // Teleports at once.
    void SetPosition(Vec3 p);
    void SetRotation(Quaternion q);
    // Moves in the next step: a kinematic body sweeps there and pushes what is in the way.
    void MovePosition(Vec3 p);
    void MoveRotation(Quaternion q);
    Vec3 worldCenterOfMass() const;
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsScene;
    friend class Joint;
    BodyState* _state = nullptr;  // set while the world holds this body
    // Kept while the object is out of the world and given to the body when it enters.
    Vec3 _velocity;
    Vec3 _angularVelocity;
};
