#pragma once

#include "engine/camerarig/RigCamera.h"
#include "engine/core/Vec3.h"
#include "engine/data/FieldSet.h"

// A plain rig camera: its own placement, or the follow target's position plus followOffset; its
// own rotation, or aimed at the look-at target.
class VirtualCamera final : public RigCamera {
public:
    Vec3 followOffset{0, 2, -6};

    CameraState UpdateState(float dt) override;

    static void Fields(FieldSet<VirtualCamera>& f) {
        f.Field("priority", &VirtualCamera::priority);
        f.Field("followOffset", &VirtualCamera::followOffset);
        f.Field("follow", &VirtualCamera::follow);
        f.Field("lookAt", &VirtualCamera::lookAt);
    }
};
