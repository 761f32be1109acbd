#pragma once

#include "engine/Engine.h"

class Collider;
struct Collision;

// The general obstacle: any mix of a steady spin, a push on every rigid body that touches it and
// a stumble for a character on first contact. A solid obstacle and a trigger volume act the same.
// Every switch starts off and every number at zero; the course sets them.
class CommonObstacleActions : public Component {
public:
    bool RandomRotate = false;  // reverse the spin at even odds on start
    bool StumbleOnCollision = false;
    bool AddForce = false;
    bool UseObjectForForceDirection = false;  // continuous mode only
    bool AcceleratingForce = false;           // continuous force instead of an impulse
    Vec3 RotatingAround;                      // degrees per second per unit of Speed, own axes
    Vec3 ForceDirection;                      // world space; its length scales the push
    float Speed = 0;
    float Force = 0;
    Ref<Transform> objectForForceDirection;  // its forward axis is the continuous push direction

    static void Fields(FieldSet<CommonObstacleActions>& f) {
        f.Field("RandomRotate", &CommonObstacleActions::RandomRotate);
        f.Field("StumbleOnCollision", &CommonObstacleActions::StumbleOnCollision);
        f.Field("AddForce", &CommonObstacleActions::AddForce);
        f.Field("UseObjectForForceDirection", &CommonObstacleActions::UseObjectForForceDirection);
        f.Field("AcceleratingForce", &CommonObstacleActions::AcceleratingForce);
        f.Field("RotatingAround", &CommonObstacleActions::RotatingAround);
        f.Field("ForceDirection", &CommonObstacleActions::ForceDirection);
        f.Field("Speed", &CommonObstacleActions::Speed);
        f.Field("Force", &CommonObstacleActions::Force);
        f.Field("objectForForceDirection", &CommonObstacleActions::objectForForceDirection);
    }

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

private:
    void Push(GameObject& other);
    void StumbleCharacter(GameObject& other);
};
