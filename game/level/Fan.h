#pragma once

#include "engine/Engine.h"

class Collider;
struct Collision;

// Blows whatever character touches it into its flying state: a flight impulse of
// direction x force (with the defaults up and down the course).
class Fan : public Component {
public:
    Vec3 direction{0, 10, -10};  // world space, not normalised
    float force = 4;

    static void Fields(FieldSet<Fan>& f) {
        f.Field("direction", &Fan::direction);
        f.Field("force", &Fan::force);
    }

    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Blow(GameObject& who);
};
