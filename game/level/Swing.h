#pragma once

#include "engine/Engine.h"

class Rigidbody;

// A body pushed sideways for ever, to world -x or +x as drawn at the start; what holds it (a
// hinge) turns the push into a swing.
class Swing : public Component {
public:
    Ref<Rigidbody> rig;
    float SwingForce = 0;  // units/s²
    bool isSwingingLeft = false;

    static void Fields(FieldSet<Swing>& f) { f.Field("SwingForce", &Swing::SwingForce); }

    void Start() override;
    void FixedUpdate() override;
};
