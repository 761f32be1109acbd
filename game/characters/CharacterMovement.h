#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/net/client/StreamObserver.h"
#include "engine/physics/RigidbodyConstraints.h"

class Animator;
class CharacterModel;
class Checkpoint;
class Collider;
class NetworkView;
class Race;
class Rigidbody;
struct Collision;

// What every racer's body does whoever steers it: ground check, extra gravity, jump, glider,
// stumbling, being flung, run-sliding, the boost push, pushing others, checkpoints and respawn,
// the skin's animation parameters and the three-bool state stream. Player and BotMovement steer
// it by writing _direction and calling ApplyForce / BoostActive from their physics step; their
// handlers run the ones here first.
class CharacterMovement : public Component, public StreamObserver {
public:
    // --- set on the character template
    std::vector<Ref<GameObject>> transport;  // by vehicle index
    Ref<GameObject> glider;
    Ref<Transform> GroundCheck;
    int GroundMask = 1;

    // --- tuning
    float timeToFullBoosterBar = 40;  // seconds of passive growth to fill the bar
    float BoostSpeed = 12;
    float BoosterDuration = 7;  // seconds
    float VerticalSpeedTouseGlider = 1.0f;
    float minHeightToUseGlider = 5;
    float heightToHideGlider = 2;
    float reduceMassWhenWithGlider = 5;
    float stumbleTime = 4;  // seconds down at most
    float JumpForce = 5;    // upward velocity added
    float SpeedOnGround = 6;
    float SpeedWhileJump = 6;
    float SpeedWhileGliderIsActive = 6;
    float Gravity = 10;  // extra downward acceleration
    float TurnSmoothTime = 0.1f;

    // --- fixed in code: no scene sets these
    static constexpr float flyingTime = 1.0f;               // shortest flight, seconds
    static constexpr float GroundDistance = 0.5f;           // ground probe radius
    static constexpr int withoutDeadlineMask = ~(1 << 12);  // the height ray never sees dead lines
    static constexpr const char* IsRunning = "IsRunning";
    static constexpr const char* IsFlying = "IsFlying";
    static constexpr float kStumbleImpulse = 30;
    static constexpr float kPunchImpulse = 2;
    // Touching characters stand no farther apart than this; a contact that ends because one of
    // them was put somewhere else (a respawn, a finish) pushes no harder than one ending here.
    static constexpr float kPunchReach = 2;
    static constexpr float kDirtSlowdown = 2;
    static constexpr float kDownedBrake = 4;  // per second, on the ground while knocked down
    // Along the ground, for anyone a pad or a fan has not thrown: obstacles push in every step
    // their contact lasts, and a shoving floor under a rider or a sweeping arm beside a fall
    // added up to 30-90 units/s.
    static constexpr float kTopShoveSpeed = 20;
    static constexpr float kFacingYaw = 180;  // down the course

    // --- live state that boosters, obstacles and controllers read and write
    int boosterID = 0;
    float stumbleTimer = 4;
    float flyingTimer = 1;
    float boosterPoints = 0;  // 0..1
    float gravity = 10;
    float currentDistanceToGround = 0;  // height above ground at the last physics step
    Ref<Checkpoint> lastCheckPoint;
    bool IsBoostActive = false;
    bool GliderActivated = false;
    float lastCheckPointZpos = 0;

    // --- operations obstacles call
    void Stumble();
    void Fly(float force, Vec3 direction);
    // A bounce pad or a fan threw it: launched() holds until it is back on the ground.
    void Launched();
    void RunSlide() { _isRunSliding = true; }
    void UnRunSlide() { _isRunSliding = false; }
    int BoosterId() const { return boosterID; }
    Animator* Anim() const;

    // --- operations the controllers call
    void Jump();
    void ApplyForce(float SpeedMultiplierByType, Vec3 targetVelocity);
    void BoostActive(Vec3 targetVelocity);
    void TryStartUseGlider();
    void TryStopUseGlider();
    void Punch(Vec3 direction, Rigidbody& someone);
    void UpdateAnimVariables();
    // The speed for this step's ApplyForce, or none when the character must not drive itself.
    std::optional<float> DriveSpeed() const;
    // This client moves the body: its view is ours, or there is no connection, or the game is offline.
    bool IsLocallyControlled() const;
    // This client's own player character (not a bot, not another person's).
    bool IsLocalPlayer() const;
    bool RoundInProgress() const;
    // Velocity zeroed, placed on a free spawn point of the last checkpoint, facing down the course.
    void RespawnOnLastCheckPoint();
    // The round counted it at the finish. The client that drives it tells the room, so that every
    // client counts it, whether or not its copy got there before it went.
    void Finished(bool tellTheRoom);
    static constexpr const char* reachedFinishRPC = "ReachedFinish";

    // --- state, read-only outside
    bool grounded() const { return _grounded; }
    bool jumpPending() const { return _jump; }
    bool alowToGlide() const { return _alowToGlide; }
    bool isGliderActive() const { return _isGliderActive; }
    bool isStumbling() const { return _isStumbling; }
    bool isFlying() const { return _isFlying; }
    bool allowBoost() const { return _allowBoost; }
    bool isRunSliding() const { return _isRunSliding; }
    bool launched() const { return _launched; }
    bool finished() const { return _finished; }
    Vec3 direction() const { return _direction; }
    Rigidbody* body() const;
    CharacterModel* characterModel() const;

    // _isStumbling, _isFlying, _grounded, in that order.
    void OnSerializeView(StateStream& stream) override;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

protected:
    CharacterMovement() = default;

    // The fields content may set; the controllers' Fields list these first.
    template <typename T>
    static void MovementFields(FieldSet<T>& f) {
        f.Field("transport", &CharacterMovement::transport);
        f.Field("glider", &CharacterMovement::glider);
        f.Field("GroundCheck", &CharacterMovement::GroundCheck);
        f.Field("GroundMask", &CharacterMovement::GroundMask);
        f.Field("timeToFullBoosterBar", &CharacterMovement::timeToFullBoosterBar, {1, 120});
        f.Field("BoostSpeed", &CharacterMovement::BoostSpeed, {1, 30});
        f.Field("BoosterDuration", &CharacterMovement::BoosterDuration, {1, 30});
        f.Field("VerticalSpeedTouseGlider", &CharacterMovement::VerticalSpeedTouseGlider, {-5, 5});
        f.Field("minHeightToUseGlider", &CharacterMovement::minHeightToUseGlider, {1, 10});
        f.Field("heightToHideGlider", &CharacterMovement::heightToHideGlider, {0, 10});
        f.Field("reduceMassWhenWithGlider", &CharacterMovement::reduceMassWhenWithGlider, {1, 50});
        f.Field("stumbleTime", &CharacterMovement::stumbleTime);
        f.Field("JumpForce", &CharacterMovement::JumpForce);
        f.Field("SpeedOnGround", &CharacterMovement::SpeedOnGround);
        f.Field("SpeedWhileJump", &CharacterMovement::SpeedWhileJump);
        f.Field("SpeedWhileGliderIsActive", &CharacterMovement::SpeedWhileGliderIsActive);
        f.Field("Gravity", &CharacterMovement::Gravity);
    }

    // Locally controlled, with the offline flag given (Player uses its own copy).
    bool IsLocallyControlled(bool offline) const;
    // The skin's animator, fetched again from the model when it has gone.
    Animator* FreshAnim();
    void SetAnimBool(const char* name, bool value);
    void SetAnimTrigger(const std::string& name);

    float _turnSmoothVelocity = 0;
    Vec3 _direction;
    Ref<Rigidbody> _rigidbody;
    Ref<Animator> anim;
    Ref<Race> race;  // the round it runs in, found at start; none outside a course
    Ref<CharacterModel> _characterModel;
    bool _grounded = false;
    bool _jump = false;
    // The last jump still lifts the character: a second one would stack on it (the ground probe
    // reaches the floor a step or two after take-off), so a request waits.
    bool _risingFromJump = false;
    bool _alowToGlide = false;
    bool _isGliderActive = false;
    bool _isStumbling = false;
    bool _isFlying = false;
    bool _allowBoost = false;
    bool _isRunSliding = false;

private:
    void CheckGround();
    void MeasureHeightAboveGround();
    void CarryOutJump();
    void AutoCloseGlider();
    void ShowGlider(bool shown);
    bool Stopped() const;
    void GetUp();
    void ResetRotation();
    void Touched(const Collision& collision, bool starts);
    void LimitShove();
    void ReachedFinishElsewhere();

    Ref<NetworkView> _view;
    Ref<Animator> _gliderAnim;
    Vec3 _startPosition;  // where a character that never took a checkpoint starts again
    bool _warnedNoGroundCheck = false;
    bool _remote = false;  // last frame another client controlled it
    bool _launched = false;
    bool _finished = false;  // counted at the finish: no longer racing
    bool _launchLeftGround = false;
    float _launchedAt = 0;
    RigidbodyConstraints _ownConstraints{};
};
