#pragma once

#include "engine/Engine.h"

// Data on a trigger volume tagged "CameraAngleChange"; the player's controller reads it on entry.
class CameraAngleChange : public Component {
public:
    // The vertical position (0 lowest orbit, 1 highest) to give the player's camera; -1 releases.
    float targetCameraAngle = 0;
    // Hold that position: landing, jumping and gliding stop changing it until a release.
    bool cameraAngleBlocked = false;

    static constexpr float kRelease = -1;

    static void Fields(FieldSet<CameraAngleChange>& f) {
        f.Field("targetCameraAngle", &CameraAngleChange::targetCameraAngle, {-1, 1});
        f.Field("cameraAngleBlocked", &CameraAngleChange::cameraAngleBlocked);
    }
};
