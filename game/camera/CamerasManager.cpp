/*
 * Start collects the scene's virtual cameras under this object and switches off those not tagged
 * "Player". From then on ShowCamera works on that list alone, so a camera has to be found by Start
 * before it can be shown.
 */
#include "game/camera/CamerasManager.h"

#include <algorithm>

#include "engine/camerarig/VirtualCamera.h"

void CamerasManager::Start() {
    for (VirtualCamera* camera : FindObjectsOfType<VirtualCamera>()) {
        cams.emplace_back(camera);
        // From here on the cameras move with this object and go off with it.
        camera->transform().SetParent(&transform());
        if (!camera->CompareTag("Player")) camera->gameObject().SetActive(false);
    }
}

void CamerasManager::ShowCamera(VirtualCamera* camToShow, bool showingPlayerCam) {
    if (showingPlayerCam)
        for (const Ref<VirtualCamera>& camera : cams)
            if (camera) camera->gameObject().SetActive(false);

    if (!camToShow || std::find(cams.begin(), cams.end(), camToShow) == cams.end()) return;
    // The others go off before the chosen one comes on, so two held cameras are never switched on
    // together by this call.
    for (const Ref<VirtualCamera>& camera : cams)
        if (camera && camera.Get() != camToShow) camera->gameObject().SetActive(false);
    camToShow->gameObject().SetActive(true);
}

VirtualCamera* CamerasManager::GetPlayerCamera() const {
    for (const Ref<VirtualCamera>& camera : cams)
        if (camera && camera->CompareTag("Player")) return camera.Get();
    return nullptr;
}
