#pragma once

#include "engine/Engine.h"

// Covers the course until the local player's character exists, then switches its object off.
class LoadingCamera : public Component {
public:
    static void Fields(FieldSet<LoadingCamera>&) {}

    void Update() override;
};
