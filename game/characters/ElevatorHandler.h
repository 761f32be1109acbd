#pragma once

#include "engine/Engine.h"

struct Collision;

// A floor that carries characters: one that touches it becomes its child (and the ground check
// makes it one again when it lands back on it), and is let go when it steps off. Whatever moves
// the floor carries them along.
class ElevatorHandler : public Component {
public:
    static void Fields(FieldSet<ElevatorHandler>&) {}

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
};
