#pragma once

#include "engine/Engine.h"

class Collider;
struct Collision;

// A trip wire: a character that touches it goes down.
class Stumblings : public Component {
public:
    static void Fields(FieldSet<Stumblings>&) {}

    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    static void Trip(GameObject& who);
};
