/*
 * Places a camera afresh on each call, with no damping, so dt isn't used; followOffset is added as
 * it stands and doesn't turn with the target.
 */
#include "engine/camerarig/VirtualCamera.h"

#include "engine/core/Transform.h"

CameraState VirtualCamera::UpdateState(float) {
    CameraState s;
    s.lens = lens;
    s.position = follow ? follow->position() + followOffset : transform().position();
    s.rotation = transform().rotation();
    if (lookAt) {
        Vec3 aim = lookAt->position() - s.position;
        if (aim.SqrMagnitude() > 1e-8f) s.rotation = Quaternion::LookRotation(aim);
    }
    return s;
}
