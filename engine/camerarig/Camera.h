#pragma once

#include "engine/camerarig/LensSettings.h"
#include "engine/core/Component.h"
#include "engine/data/FieldSet.h"

// A real camera in the scene: what the window view draws from. The rig's brain moves the first
// active one that it drives; a camera with driveByRig off (a loading camera) keeps its placement.
class Camera final : public Component {
public:
    LensSettings lens;
    bool driveByRig = true;

    static void Fields(FieldSet<Camera>& f) { f.Field("driveByRig", &Camera::driveByRig); }

    void OnEnable() override;
    void OnDisable() override;
};
