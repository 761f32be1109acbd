/*
 * Mixes two camera states, giving a at t 0 and b at t 1; the rotation uses Slerp, so it turns
 * evenly where the other values run straight.
 */
#include "engine/camerarig/CameraState.h"

#include "engine/core/Mathf.h"

CameraState CameraState::Blend(const CameraState& a, const CameraState& b, float t) {
    CameraState s;
    s.position = Vec3::Lerp(a.position, b.position, t);
    s.rotation = Quaternion::Slerp(a.rotation, b.rotation, t);
    s.lens.fieldOfView = Mathf::Lerp(a.lens.fieldOfView, b.lens.fieldOfView, t);
    s.lens.nearClipPlane = Mathf::Lerp(a.lens.nearClipPlane, b.lens.nearClipPlane, t);
    s.lens.farClipPlane = Mathf::Lerp(a.lens.farClipPlane, b.lens.farClipPlane, t);
    return s;
}
