#pragma once

#include "engine/camerarig/LensSettings.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"

// Where a rig camera wants the real camera this frame.
struct CameraState {
    Vec3 position;
    Quaternion rotation;
    LensSettings lens;

    static CameraState Blend(const CameraState& a, const CameraState& b, float t);
};
