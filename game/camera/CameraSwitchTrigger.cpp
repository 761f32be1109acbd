/*
 * Switches the view when a player's character enters the volume. Start makes the first attempt at
 * finding the cameras manager, the player to track and the player's own camera; entry repeats
 * whichever lookups are still open. The manager then shows the course camera, or it clears the
 * course cameras and the player's orbiting camera is switched on here.
 */
#include "game/camera/CameraSwitchTrigger.h"

#include "engine/camerarig/FreeLookCamera.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "game/camera/CamerasManager.h"
#include "game/characters/Player.h"

void CameraSwitchTrigger::Fields(FieldSet<CameraSwitchTrigger>& f) {
    f.Field("cameraToSwitchTo", &CameraSwitchTrigger::cameraToSwitchTo);
    f.Field("switchToPlayerCamera", &CameraSwitchTrigger::switchToPlayerCamera);
    f.Field("followPlayer", &CameraSwitchTrigger::followPlayer);
    f.Field("lookAtPlayer", &CameraSwitchTrigger::lookAtPlayer);
}

void CameraSwitchTrigger::Start() {
    camerasManager = FindObjectOfType<CamerasManager>();
    BindPlayer();
    if (switchToPlayerCamera) FindPlayerCamera();
}

void CameraSwitchTrigger::OnTriggerEnter(Collider& other) {
    // Any player's character, local or remote, switches the view; bots never do.
    if (!other.gameObject().GetComponent<Player>()) return;
    if (!camerasManager) camerasManager = FindObjectOfType<CamerasManager>();
    if (!camerasManager) {
        Debug::LogError("CameraSwitchTrigger: there is no CamerasManager in the scene");
        return;
    }
    BindPlayer();

    if (!switchToPlayerCamera) {
        if (!cameraToSwitchTo) {
            Debug::LogError("CameraSwitchTrigger: the camera to switch to is not set");
            return;
        }
        camerasManager->ShowCamera(cameraToSwitchTo.Get(), false);
        return;
    }
    if (!playerCamera) FindPlayerCamera();
    // Tested before the manager is called, so a missing player camera leaves the current view on
    // instead of turning the course cameras off with nothing to replace them.
    if (!playerCamera) {
        Debug::LogError("CameraSwitchTrigger: there is no player camera to switch to");
        return;
    }
    // cameraToSwitchTo may be unset on this path: the manager accepts none, and the call is needed
    // for switching the course cameras off.
    camerasManager->ShowCamera(cameraToSwitchTo.Get(), true);
    playerCamera->gameObject().SetActive(true);
}

void CameraSwitchTrigger::BindPlayer() {
    // With neither flag set the camera keeps its own targets and no player is searched for.
    if (_playerBound || !(lookAtPlayer || followPlayer)) return;
    if (!cameraToSwitchTo) {
        Debug::LogError("CameraSwitchTrigger: the camera to switch to is not set");
        _playerBound = true;  // nothing to bind, ever
        return;
    }
    Player* player = FindObjectOfType<Player>();
    // The flag stays false here, so the next entry tries again.
    if (!player) return;
    if (lookAtPlayer) cameraToSwitchTo->lookAt = &player->transform();
    if (followPlayer) cameraToSwitchTo->follow = &player->transform();
    _playerBound = true;
}

void CameraSwitchTrigger::FindPlayerCamera() {
    GameObject* holder = GameObject::FindWithTag("PlayerCamera");
    if (holder) playerCamera = holder->GetComponentInChildren<FreeLookCamera>();
}
