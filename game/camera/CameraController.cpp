#include "game/camera/CameraController.h"

#include <algorithm>

#include "engine/camerarig/FreeLookCamera.h"
#include "engine/physics/Physics.h"
#include "game/camera/SpectateControls.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"
#include "game/flow/GameEvents.h"

void CameraController::Fields(FieldSet<CameraController>& f) {
    f.Field("parentPlayer", &CameraController::parentPlayer);
    f.Field("spectateUI", &CameraController::spectateUI);
    f.Method("StartSpectating", &CameraController::StartSpectating);
    f.Method("SpectateNext", &CameraController::SpectateNext);
    f.Method("SpectatePrevious", &CameraController::SpectatePrevious);
}

void CameraController::Start() {
    isSpectating = false;
    if (spectateUI) spectateUI->SetActive(false);

    cam = GetComponent<FreeLookCamera>();
    if (cam) cam->lens.farClipPlane = kFarClipPlane;
    else Debug::LogError("CameraController: there is no FreeLookCamera on the camera object");

    if (!parentPlayer) {
        Debug::LogError("CameraController: the parent player is not set");
        return;
    }
    Transform* holder = transform().parent();
    if (parentPlayer->IsMinePlayer()) {
        // The holder leaves the character so that the camera outlives it and can spectate.
        if (holder) holder->SetParent(nullptr);
        // It pulls in before a wall or a platform instead of entering it.
        if (cam) cam->clearDistance = &CameraController::ClearDistance;
        // A character template cannot name the course's screen: the local camera takes the HUD's.
        if (!spectateUI)
            if (auto* screen = FindObjectOfType<SpectateControls>(true)) spectateUI = &screen->gameObject();
    } else {
        // Only the local player's camera runs on a client.
        (holder ? holder->gameObject() : gameObject()).SetActive(false);
    }
}

float CameraController::ClearDistance(Vec3 pivot, Vec3 wanted) {
    constexpr int kSolid = ~((1 << 2) | (1 << 10) | (1 << 11) | (1 << 12));
    const Vec3 out = wanted - pivot;
    const float length = out.Magnitude();
    if (length <= 0) return 0;
    const Vec3 direction = out / length;
    auto blocked = [&](float at, float radius) {
        return Physics::CheckSphere(pivot + direction * at, radius, kSolid, QueryTriggerInteraction::Ignore);
    };
    // A head inside something that sweeps through the runner (a paddle, a closing door): the view
    // is taken from beyond it, not from inside it at the head.
    float from = 0;
    if (blocked(0, kNearRadius)) {
        while (from < length && blocked(from, kCameraRadius)) from += kCameraRadius;
        if (from >= length) return length;
    }
    float clear = length;
    // The ray finds walls thinner than the sphere's steps; the steps find what passes beside the ray.
    if (auto hit = Physics::RaycastNearest(pivot + direction * from, direction, length - from + kCameraRadius, kSolid,
                                           QueryTriggerInteraction::Ignore))
        clear = std::max(from, from + hit->distance - kCameraRadius);
    for (float along = from + kCameraRadius;; along += kCameraRadius) {
        const float at = std::min(along, clear);
        if (blocked(at, kCameraRadius)) return std::max(from, at - kCameraRadius);
        if (at >= clear) return clear;
    }
}

void CameraController::Update() {
    if (cam && cam->lens.farClipPlane < kFarClipPlane) cam->lens.farClipPlane = kFarClipPlane;
    // The watched runner finished or went: on to one still racing, rather than watch the finish.
    if (isSpectating && cam && !WatchingARacer()) SpectateNext();
}

bool CameraController::WatchingARacer() const {
    Transform* watched = Watched();
    if (!watched || !watched->gameObject().activeInHierarchy()) return false;
    const auto* runner = watched->gameObject().GetComponent<CharacterMovement>();
    return !runner || !runner->finished();
}

void CameraController::StartSpectating() {
    isSpectating = true;
    if (spectateUI) spectateUI->SetActive(true);
    if (!cam) {
        Debug::LogError("CameraController: there is no FreeLookCamera to spectate with");
        return;
    }
    RebuildSpectateObjects();
    // Nobody left to watch: the camera stays where it is.
    if (!spectateObjects.empty())
        Watch(spectateObjects[Random::Range(0, static_cast<int>(spectateObjects.size()))].Get());
    // Jump to each new target instead of gliding across the course to it.
    for (FreeLookCamera::Orbit* orbit : cam->Orbits()) orbit->damping = Vec3::Zero();
}

void CameraController::SpectateNext() {
    if (!cam) return;
    RebuildSpectateObjects();
    if (spectateObjects.empty()) return;
    const int count = static_cast<int>(spectateObjects.size());
    // A target no longer among the candidates counts as before the first.
    Watch(spectateObjects[(CurrentIndex() + 1) % count].Get());
}

void CameraController::SpectatePrevious() {
    if (!cam) return;
    RebuildSpectateObjects();
    if (spectateObjects.empty()) return;
    const int count = static_cast<int>(spectateObjects.size());
    // A target no longer among the candidates counts as after the last.
    const int current = CurrentIndex();
    Watch(spectateObjects[current <= 0 ? count - 1 : current - 1].Get());
}

void CameraController::RebuildSpectateObjects() {
    spectateObjects.clear();
    // Only runners still racing: one counted at the finish stands there a moment before it goes.
    for (BotMovement* bot : FindObjectsOfType<BotMovement>())
        if (!bot->finished()) spectateObjects.emplace_back(&bot->transform());
    for (Player* player : FindObjectsOfType<Player>())
        if (!player->finished()) spectateObjects.emplace_back(&player->transform());
}

Transform* CameraController::Watched() const { return cam ? cam->follow.Get() : nullptr; }

int CameraController::CurrentIndex() const {
    Transform* current = cam ? cam->follow.Get() : nullptr;
    if (!current) return -1;
    for (size_t i = 0; i < spectateObjects.size(); ++i)
        if (spectateObjects[i].Get() == current) return static_cast<int>(i);
    return -1;
}

void CameraController::Watch(Transform* target) {
    const bool changed = cam->follow.Get() != target;
    cam->follow = target;
    cam->lookAt = target;
    if (changed && target)
        GameEvents::Current().spectating.Invoke({&target->gameObject(), static_cast<int>(spectateObjects.size())});
}
