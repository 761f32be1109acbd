#include "game/characters/Player.h"

#include <array>
#include <cmath>

#include <fmt/core.h>

#include "engine/animation/Animator.h"
#include "engine/audio/Sound.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/BoosterBarController.h"
#include "game/characters/CameraAngleChange.h"
#include "game/characters/PlayerUI.h"
#include "game/characters/PowerBooster.h"
#include "game/characters/Race.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/SceneNames.h"
#include "game/flow/SoundNames.h"
#include "game/flow/TutorialManager.h"

using Com::Kelvaroth7::Wobbleon::PlayerUI;

namespace {

struct Vehicle {
    const char* trigger;
    float capsuleCentreHeight;
};
// By vehicle index: one-wheel bike, roller skates, scooter, skateboard.
constexpr std::array<Vehicle, 4> kVehicles{
    {{"BoosterOne_Wheel_Bike", 0.4f}, {"BoosterRollers", 0.42f}, {"BoosterScooter", 0.395f}, {"BoosterSkate", 0.08f}}};

}  // namespace

// --- set-up and the loop

void Player::Start() {
    CharacterMovement::Start();
    if (GroundCheck) _groundCheckHeight = GroundCheck->localPosition().y;
    if (timeForSmoothCamera == 0) timeForSmoothCamera = 1;

    isOffline = GameValuesManager::Instance && GameValuesManager::Instance->isOffline;
    isMinePlayer = IsLocallyControlled(isOffline);

    if (isMinePlayer && playerJoystick) {
        // The on-screen controls leave the character so that they outlive it.
        Transform* parent = playerJoystick->transform().parent();
        Transform* controlsRoot = parent ? parent->parent() : nullptr;
        if (controlsRoot) controlsRoot->SetParent(nullptr, true);
    }
    if (!playerJoystick) Debug::LogWarning(fmt::format("{}: playerJoystick is not set", gameObject().name));

    startingPlayerRotation = transform().eulerAngles();
    // The first view looks down the course from behind, not back at the character's face; the
    // tutorial's pause (no time passing) shows this view until it ends.
    interpolatedRotationvalue = startingPlayerRotation.y;
    interpolatedYvalue = kCountdownCameraHeight;
    controls = "Joystick";
    if (PlayerUi) PlayerUi->SetTarget(this);
    else Debug::LogWarning("<color=red>The player template's PlayerUi (name label) reference is missing</color>");
    // The bar fills for the client's own character; a copy's bar is switched off with its canvas.
    if (isMinePlayer) PasiveBooster = StartRoutine(PassiveBoosterGrowth());
    if (isMinePlayer) {
        _announcedPresent = true;
        GameEvents::Current().localPlayerPresent.Invoke(true);
    }

    if (SceneManager::GetActiveSceneName() == SceneNames::Training) {
        if (auto* tutorial = FindObjectOfType<TutorialManager>()) tutorial->StartTutorial();
    }
}

void Player::OnDestroy() {
    if (_announcedPresent) GameEvents::Current().localPlayerPresent.Invoke(false);
    _announcedPresent = false;
}

void Player::Update() {
    CharacterMovement::Update();
    if (_grounded && !cameraAngleBlocked) currentCameraAngle = targetCameraAngleOnGround;
    _direction = {JoystickHorizontal(), 0, JoystickVertical()};

    // This client's keys steer only the character it controls, never the copies of others.
    if (IsLocallyControlled(isOffline)) {
        if (Input::GetKeyDown(KeyCode::Space)) RequestJumpWithCameraTilt();
        if (Input::GetKeyDown(KeyCode::F)) TryApplyBoost();
    }
    MoveCamera();
}

void Player::FixedUpdate() {
    CharacterMovement::FixedUpdate();
    if (!IsLocallyControlled(isOffline) || !RoundInProgress() || _isStumbling || !_rigidbody) return;

    if (PlayerUi) {
        const bool gliderMayOpen = minHeightToUseGlider < currentDistanceToGround &&
                                   _rigidbody->velocity().y < VerticalSpeedTouseGlider && !_isGliderActive;
        PlayerUi->ChangeJumpIcon(gliderMayOpen ? PlayerUI::JumpButtonState::Glider : PlayerUI::JumpButtonState::Jump);
    }
    Move();
    // Full ahead; the stick only steers sideways.
    if (IsBoostActive) BoostActive({JoystickHorizontal(), 0, 1});
}

void Player::Move() {
    FreshAnim();
    const float h = JoystickHorizontal();
    const float v = JoystickVertical();
    if (h != 0 || v != 0) {
        const float targetYaw = kFacingYaw + std::atan2(_direction.x, _direction.z) * Mathf::Rad2Deg;
        const float yaw = transform().eulerAngles().y;
        const float newYaw = Mathf::SmoothDampAngle(yaw, targetYaw, _turnSmoothVelocity, TurnSmoothTime,
                                                    Mathf::Infinity, Time::deltaTime());
        _rigidbody->MoveRotation(Quaternion::Euler(0, newYaw, 0));
    }
    if (std::optional<float> speed = DriveSpeed()) ApplyForce(*speed, {h, 0, v});
}

float Player::JoystickHorizontal() const { return playerJoystick ? playerJoystick->Horizontal() : 0.0f; }

float Player::JoystickVertical() const { return playerJoystick ? playerJoystick->Vertical() : 0.0f; }

// --- camera

void Player::MoveCamera() {
    if (_isStumbling || !freeLookCamera) return;

    float targetYaw = Mathf::Clamp(transform().eulerAngles().y, kCameraYawMin, kCameraYawMax);
    const float h = JoystickHorizontal();
    // Back to the starting direction unless the player steers clearly sideways or almost fully forward.
    if (h > -0.5f && h < 0.5f && JoystickVertical() < 0.87f) targetYaw = startingPlayerRotation.y;

    const float dt = Time::deltaTime();
    interpolatedRotationvalue = Mathf::LerpAngle(interpolatedRotationvalue, targetYaw,
                                                 Mathf::Clamp01(dt * timeForSmoothCamera));
    freeLookCamera->xAxisValue = interpolatedRotationvalue + 180;

    interpolatedYvalue = Mathf::Lerp(interpolatedYvalue, currentCameraAngle, Mathf::Clamp01(dt * speedOfChangingAngle));
    if (race && race->gameState == race->GameCountdown) interpolatedYvalue = kCountdownCameraHeight;
    freeLookCamera->yAxisValue = interpolatedYvalue;
}

void Player::RequestJumpWithCameraTilt() {
    Jump();
    if (!cameraAngleBlocked) currentCameraAngle = targetCameraAngleWhileOnGlider;
}

void Player::JumpButtonPressed() { RequestJumpWithCameraTilt(); }

// --- volumes

void Player::OnTriggerEnter(Collider& other) {
    CharacterMovement::OnTriggerEnter(other);

    if (other.CompareTag("Booster")) PickUpBooster(other.gameObject());

    if (other.CompareTag("JumpTrigger") && IsBoostActive) RequestJumpWithCameraTilt();

    if (other.CompareTag("CameraAngleChange")) {
        const auto* volume = other.GetComponent<CameraAngleChange>();
        if (!volume) {
            Debug::LogWarning(
                fmt::format("{}: the CameraAngleChange volume has no CameraAngleChange", other.gameObject().name));
        } else if (volume->targetCameraAngle == CameraAngleChange::kRelease) {
            cameraAngleBlocked = false;
        } else {
            currentCameraAngle = volume->targetCameraAngle;
            cameraAngleBlocked = volume->cameraAngleBlocked;
        }
    }
}

void Player::PickUpBooster(GameObject& item) {
    auto* booster = item.GetComponent<PowerBooster>();
    if (!booster || booster->WasPickedUp()) return;
    // A full bar or a running boost takes nothing, but the item is used up all the same. The bar
    // is the controlling client's: a copy of someone else's character only uses the item up here
    // (its bar is switched off with its canvas, and its owner fills the real one).
    if (IsLocallyControlled(isOffline) && !IsBoostActive && !_allowBoost) {
        const float value = booster->GetValueOfBooster();
        if (boosterBarController) boosterBarController->BoosterPickedUp(value);
        AddBoosterPoints(value);
        booster->SetWasPickedUp(true);
    }
    Component::Destroy(item);
}

// --- booster

void Player::AddBoosterPoints(float value) {
    boosterPoints += value;
    if (boosterPoints >= 1) {
        boosterPoints = 1;
        _allowBoost = true;
        if (boosterBarController) boosterBarController->NormalizeSliderValue();
        StopRoutine(PasiveBooster);
    }
}

Routine Player::PassiveBoosterGrowth() {
    if (!RoundInProgress()) co_await Wait(kWaitBeforeRoundSeconds);
    const float tick = kPassiveTickSeconds / timeToFullBoosterBar;
    for (;;) {
        if (boosterBarController) boosterBarController->ChangeSliderValue(tick);
        AddBoosterPoints(tick);
        co_await Wait(kPassiveTickSeconds);
    }
}

void Player::TryApplyBoost() {
    if (_allowBoost) StartRoutine(Boost());
}

Routine Player::Boost() {
    boosterID = GameValuesManager::Instance ? GameValuesManager::Instance->transportIndex : 0;
    _allowBoost = false;
    IsBoostActive = true;
    Sound::PlayOn(SoundNames::BoosterStart, *this);
    const AudioSystem::VoiceId ride = Sound::PlayOn(SoundNames::BoosterLoop, *this, true);
    SetAnimBool("IsBoostActive", true);
    if (boosterID >= 0 && static_cast<size_t>(boosterID) < kVehicles.size()) {
        const Vehicle& vehicle = kVehicles[static_cast<size_t>(boosterID)];
        SetCapsuleCentreHeight(vehicle.capsuleCentreHeight);
        SetAnimTrigger(vehicle.trigger);
    }
    if (_isGliderActive) TryStopUseGlider();
    for (size_t i = 0; i < transport.size(); ++i)
        if (transport[i]) transport[i]->SetActive(static_cast<int>(i) == boosterID);

    // The bar runs down from full to empty over the ride.
    const float step = Time::fixedDeltaTime();
    const float passCount = BoosterDuration / step * 0.5f;
    const float decrement = 1 / passCount;
    for (int pass = 0; pass < passCount; ++pass) {
        co_await Wait(step);
        if (boosterBarController) boosterBarController->ChangeSliderValue(-decrement);
    }

    for (const Ref<GameObject>& vehicle : transport)
        if (vehicle) vehicle->SetActive(false);
    Sound::Stop(ride);
    IsBoostActive = false;
    SetAnimBool("IsBoostActive", false);
    SetCapsuleCentreHeight(kCapsuleCentreHeight);
    boosterPoints = 0;
    PasiveBooster = StartRoutine(PassiveBoosterGrowth());
}

void Player::SetCapsuleCentreHeight(float height) {
    if (auto* capsule = GetComponent<CapsuleCollider>()) capsule->SetCenter({0, height, 0});
    // A lower capsule lifts the root by as much: the ground probe goes down with the capsule so
    // that a rider still finds the floor (and drives at BoostSpeed, and can jump).
    if (GroundCheck) {
        Vec3 probe = GroundCheck->localPosition();
        probe.y = _groundCheckHeight - (kCapsuleCentreHeight - height);
        GroundCheck->SetLocalPosition(probe);
    }
}

// --- network

bool Player::CheckIfMasterClient() const { return host().System<NetworkClient>().IsMasterClient(); }

PlayerCamera* Player::GetPlayerCamera() const { return cameraController.Get(); }

void Player::Destroy() {
    // In a room it goes from every client; outside one this is a plain removal.
    NetworkClient::Current().Destroy(gameObject());
}
