#pragma once

#include <cstdint>

#include "engine/camerarig/CameraState.h"
#include "engine/camerarig/LensSettings.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Transform;

// A camera of the rig: it says where the one real camera should be when it is the live one. The
// active rig camera with the highest priority is live; the most recently enabled wins a tie.
class RigCamera : public Component {
public:
    int priority = 10;
    LensSettings lens;
    Ref<Transform> follow;
    Ref<Transform> lookAt;

    // Advances the camera's own motion (damping) by dt and returns where it wants the real camera.
    virtual CameraState UpdateState(float dt) = 0;
    // Forgets damping history, so the next update jumps straight to the target.
    virtual void Snap() {}
    // A place the real camera passes through on a blend to or from this one, kept out of what this
    // camera keeps its own place out of (as it is, for a camera that keeps out of nothing).
    virtual Vec3 KeptClear(Vec3 position) const { return position; }

    uint64_t activationOrder() const { return _activationOrder; }

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t _activationOrder = 0;
};
