/*
 * Decides once a frame where the real camera stands. EndOfFrame picks the live rig camera, asks
 * only that one for its state, blends towards it if the live camera changed a short while ago, and
 * writes the result to the first enabled Camera that the rig drives. _state keeps the last result,
 * which is also where the next blend starts.
 */
#include "engine/camerarig/CameraBrain.h"

#include <algorithm>

#include "engine/camerarig/Camera.h"
#include "engine/camerarig/RigCamera.h"
#include "engine/core/Host.h"

RigCamera* CameraBrain::liveCamera() const { return _live.Get(); }

RigCamera* CameraBrain::PickLive() const {
    RigCamera* best = nullptr;
    for (const Ref<RigCamera>& ref : _cameras) {
        RigCamera* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // On equal priority the higher activation order wins: of two cameras at 10 with orders 1
        // and 3, the second is live.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationOrder() > best->activationOrder()))
            best = c;
    }
    return best;
}

void CameraBrain::EndOfFrame() {
    Host::Scope scope(_host);
    float dt = _host.clock().deltaTime;
    RigCamera* live = PickLive();
    // With no live camera the real one stays where it was, and a blend under way keeps its
    // remaining time.
    if (!live) return;
    if (live != _live.Get()) {
        // Without a former camera there is nothing to blend from. A change in the middle of a
        // blend starts from the half-blended _state, so the view doesn't jump.
        if (_live) {
            _blendFrom = _state;
            _blendFromCamera = _live;
            _blendLeft = blendSeconds;
        }
        _live = live;
    }
    CameraState wanted = live->UpdateState(dt);
    std::erase_if(_cameras, [](const Ref<RigCamera>& c) { return !c; });
    if (_blendLeft > 0 && blendSeconds > 0) {
        _blendLeft = std::max(0.0f, _blendLeft - dt);
        // t is the part of the blend that is done, then eased to start and end gently. With
        // blendSeconds 0.5 and 0.125 left, t is 0.75 and the eased value about 0.84.
        float t = 1 - _blendLeft / blendSeconds;
        _state = CameraState::Blend(_blendFrom, wanted, t * t * (3 - 2 * t));
        // The straight way between two places can cross a wall or a turning obstacle: a follow
        // camera at either end keeps it out, as it keeps itself.
        _state.position = live->KeptClear(_state.position);
        if (_blendFromCamera) _state.position = _blendFromCamera->KeptClear(_state.position);
    } else {
        _blendLeft = 0;
        _state = wanted;
    }
    for (const Ref<Camera>& ref : _realCameras) {
        Camera* camera = ref.Get();
        if (!camera || !camera->driveByRig) continue;
        camera->transform().SetPositionAndRotation(_state.position, _state.rotation);
        camera->lens = _state.lens;
        break;
    }
}

void CameraBrain::Add(RigCamera& camera) { _cameras.emplace_back(&camera); }

void CameraBrain::Remove(RigCamera& camera) {
    std::erase_if(_cameras, [&](const Ref<RigCamera>& c) { return c.Get() == &camera || !c; });
}

Camera* CameraBrain::activeCamera() const {
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : _realCameras) {
        Camera* camera = ref.Get();
        if (!camera) continue;
        if (camera->driveByRig) return camera;
        if (!first) first = camera;
    }
    return first;
}

void CameraBrain::AddCamera(Camera& camera) { _realCameras.emplace_back(&camera); }

void CameraBrain::RemoveCamera(Camera& camera) {
    std::erase_if(_realCameras, [&](const Ref<Camera>& c) { return c.Get() == &camera || !c; });
}
