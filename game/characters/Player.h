#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/input/Joystick.h"
#include "game/characters/BoosterBarController.h"
#include "game/characters/CharacterMovement.h"
#include "game/characters/PlayerCamera.h"
#include "game/characters/PlayerUI.h"

// A human player's character: the joystick, the jump and booster buttons, turning and driving,
// the orbit camera's follow, the booster bar's logic, booster pickups and camera-angle volumes.
// Every client holds one per person; the parts that move the body act only where the character
// is locally controlled, the display parts on every copy.
class Player : public CharacterMovement {
public:
    // --- set on the character template
    float timeForSmoothCamera = 0;  // the camera's yaw follow rate; 0 reads as 1
    Ref<Joystick> playerJoystick;
    Ref<PlayerCamera> cameraController;
    Ref<BoosterBarController> boosterBarController;
    Ref<Com::Kelvaroth7::Wobbleon::PlayerUI> PlayerUi;
    Ref<FreeLookCamera> freeLookCamera;
    float speedOfChangingAngle = 0;  // the camera's vertical follow rate
    float targetCameraAngleOnGround = 0;
    float targetCameraAngleWhileOnGlider = 0;

    // --- fixed in code
    static constexpr float kCameraYawMin = 150;
    static constexpr float kCameraYawMax = 210;
    static constexpr float kCountdownCameraHeight = 0.85f;  // high over the crowd at the start
    static constexpr float kPassiveTickSeconds = 0.1f;
    static constexpr float kWaitBeforeRoundSeconds = 4;
    static constexpr float kCapsuleCentreHeight = 0.5f;

    // --- live state
    bool cameraAngleBlocked = false;      // set and cleared by camera-angle volumes only
    float interpolatedRotationvalue = 0;  // degrees
    float interpolatedYvalue = 0;
    bool isMinePlayer = false;
    bool isOffline = false;
    std::string controls;
    Vec3 startingPlayerRotation;   // Euler degrees at start
    float currentCameraAngle = 0;  // the camera's vertical position aimed at
    RoutineHandle PasiveBooster;

    bool IsMinePlayer() const { return isMinePlayer; }
    bool IsOffline() const { return isOffline; }
    const std::string& Controls() const { return controls; }
    bool CheckIfMasterClient() const;
    PlayerCamera* GetPlayerCamera() const;
    // Removes the character: from every client in a room, otherwise here.
    void Destroy();
    using Component::Destroy;
    void TryApplyBoost();
    void AddBoosterPoints(float value);
    void JumpButtonPressed();

    static void Fields(FieldSet<Player>& f) {
        MovementFields(f);
        f.Field("timeForSmoothCamera", &Player::timeForSmoothCamera);
        f.Field("playerJoystick", &Player::playerJoystick);
        f.Field("cameraController", &Player::cameraController);
        f.Field("boosterBarController", &Player::boosterBarController);
        f.Field("PlayerUi", &Player::PlayerUi);
        f.Field("freeLookCamera", &Player::freeLookCamera);
        f.Field("speedOfChangingAngle", &Player::speedOfChangingAngle, {0.1, 10});
        f.Field("targetCameraAngleOnGround", &Player::targetCameraAngleOnGround);
        f.Field("targetCameraAngleWhileOnGlider", &Player::targetCameraAngleWhileOnGlider);
        f.Method("JumpButtonPressed", &Player::JumpButtonPressed);
        f.Method("TryApplyBoost", &Player::TryApplyBoost);
    }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;

private:
    bool _announcedPresent = false;  // told the game this client's character is in the course
    float _groundCheckHeight = 0;    // the probe's own height, without a vehicle
    float JoystickHorizontal() const;
    float JoystickVertical() const;
    void RequestJumpWithCameraTilt();
    void MoveCamera();
    void Move();
    void PickUpBooster(GameObject& item);
    Routine PassiveBoosterGrowth();
    Routine Boost();
    void SetCapsuleCentreHeight(float height);
};
