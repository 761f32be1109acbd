#pragma once

#include "engine/Engine.h"

class CamerasManager;
class Collider;
class FreeLookCamera;
class VirtualCamera;

// A trigger volume that switches the view when a player's character (local or remote) enters it:
// to a course camera, or back to the player's own orbiting camera.
class CameraSwitchTrigger : public Component {
public:
    Ref<VirtualCamera> cameraToSwitchTo;
    Ref<FreeLookCamera> playerCamera;
    Ref<CamerasManager> camerasManager;
    bool switchToPlayerCamera = false;
    bool followPlayer = false;
    bool lookAtPlayer = false;

    // Defined with the class's code: the fields' types are complete there.
    static void Fields(FieldSet<CameraSwitchTrigger>& f);

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

private:
    // The local character may be spawned after this volume starts, so both lookups are tried
    // again on entry until they succeed.
    void BindPlayer();
    void FindPlayerCamera();

    bool _playerBound = false;
};
