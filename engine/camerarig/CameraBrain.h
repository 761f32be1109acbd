#pragma once

#include <vector>

#include "engine/camerarig/CameraState.h"
#include "engine/core/HostSystem.h"
#include "engine/core/Ref.h"

class Host;
class Camera;
class RigCamera;

// Puts the one real camera (the first active Camera driven by the rig) where the live rig camera
// says, after every frame, blending over blendSeconds when the live camera changes.
class CameraBrain : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Camera;
    explicit CameraBrain(Host& host) : _host(host) {}

    float blendSeconds = 0.5f;

    const CameraState& state() const { return _state; }
    RigCamera* liveCamera() const;
    bool IsBlending() const { return _blendLeft > 0; }

    uint64_t NextActivationOrder() { return ++_activations; }
    void Add(RigCamera& camera);
    void Remove(RigCamera& camera);
    // The real cameras that are enabled, in the order they were enabled (the view draws from one).
    const std::vector<Ref<Camera>>& cameras() const { return _realCameras; }
    void AddCamera(Camera& camera);
    // The camera the player sees through: the first enabled one the rig drives, else the first enabled.
    Camera* activeCamera() const;
    void RemoveCamera(Camera& camera);
    void EndOfFrame() override;

private:
    RigCamera* PickLive() const;

    Host& _host;
    CameraState _state;
    CameraState _blendFrom;
    Ref<RigCamera> _blendFromCamera;  // the camera the blend comes from, while it lasts
    Ref<RigCamera> _live;
    std::vector<Ref<RigCamera>> _cameras;   // the enabled ones
    std::vector<Ref<Camera>> _realCameras;  // the enabled ones, in the order they were enabled
    float _blendLeft = 0;
    uint64_t _activations = 0;
};
