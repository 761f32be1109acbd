#include "game/characters/CharacterMovement.h"

#include <cmath>

#include <fmt/core.h>

#include "engine/animation/Animator.h"
#include "engine/audio/Sound.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/protocol/StateStream.h"
#include "engine/net/views/NetworkAnimatorView.h"
#include "engine/net/views/NetworkTransformView.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/BotMovement.h"
#include "game/characters/CharacterModel.h"
#include "game/characters/Checkpoint.h"
#include "game/characters/ElevatorHandler.h"
#include "game/characters/Player.h"
#include "game/characters/Race.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/SoundNames.h"

namespace {

constexpr float kHeightRayLength = 100;
constexpr float kTouchingGround = 0.1f;  // a shorter hit reads as standing
constexpr float kLostGroundHeight = 50;  // what a ray that meets nothing reads from high up
constexpr float kGliderTerminalFall = -9;
constexpr float kLandingSoundSpeed = -3;  // m/s downwards
constexpr float kHardestLanding = -15;
constexpr float kStoppedSpeed = 0.5f;
constexpr double kDriveThreshold = 0.2;  // compared in double precision, as targets always were
constexpr float kBoostSideStep = 0.5f;
constexpr float kBoostForwardStep = 1.0f;

}  // namespace

// --- set-up and the loop

void CharacterMovement::Start() {
    _characterModel = GetComponentInChildren<CharacterModel>(true);
    if (_characterModel) anim = _characterModel->CharacterAnimator();
    else Debug::LogWarning(fmt::format("{}: no CharacterModel below the character", gameObject().name));

    stumbleTimer = stumbleTime;
    flyingTimer = flyingTime;
    gravity = Gravity;

    race = FindObjectOfType<Race>();
    _rigidbody = GetComponent<Rigidbody>();
    if (!_rigidbody) Debug::LogError(fmt::format("{}: the character has no Rigidbody", gameObject().name));
    if (_rigidbody) _ownConstraints = _rigidbody->constraints;
    _view = GetComponent<NetworkView>();
    // Content names only an object's first component, so the character puts its placement and
    // animation sync and itself on its view's list, in that order.
    if (_view) {
        auto observe = [&](Component* c) {
            if (!c) return;
            for (const Ref<Component>& observed : _view->observedComponents)
                if (observed.Get() == c) return;
            _view->observedComponents.emplace_back(c);
        };
        observe(GetComponent<NetworkTransformView>());
        if (auto* animation = GetComponent<NetworkAnimatorView>()) {
            if (!animation->animator) animation->animator = anim;
            observe(animation);
        }
        observe(this);
        _view->RegisterRpc(reachedFinishRPC, RpcSender::Owner, *this, &CharacterMovement::ReachedFinishElsewhere);
    }
    if (glider) _gliderAnim = glider->GetComponentInChildren<Animator>(true);
    _startPosition = transform().position();
    _grounded = true;
}

void CharacterMovement::Update() {
    if (!IsLocallyControlled()) {
        // Another client moves this one; its placement and flags arrive from there. Its body is
        // kinematic, so what moves here still meets it and cannot push it.
        if (_rigidbody && _rigidbody->constraints != RigidbodyConstraints::FreezeAll)
            _rigidbody->constraints = RigidbodyConstraints::FreezeAll;
        if (_rigidbody && !_rigidbody->isKinematic) _rigidbody->isKinematic = true;
        _remote = true;
        return;
    }
    if (_remote && _rigidbody) {
        // Control came here (a room's bot passes to a new master client): the body is ours again.
        _remote = false;
        _rigidbody->isKinematic = false;
        _rigidbody->constraints = _ownConstraints;
    }
    CheckGround();
    if (_isStumbling) {
        stumbleTimer -= Time::deltaTime();
        if (stumbleTimer < 0) GetUp();
    }
    if (_isFlying) flyingTimer -= Time::deltaTime();
}

void CharacterMovement::FixedUpdate() {
    if (_characterModel) {
        if (_isStumbling) _characterModel->Enable();
        else _characterModel->Disable();
    }
    UpdateAnimVariables();
    if (!_rigidbody) return;

    // A throw along the ground (a fan's gust) ends on its own after a flight's shortest time.
    if (_launched) {
        if (!_grounded) _launchLeftGround = true;
        else if (_launchLeftGround || Time::time() - _launchedAt > flyingTime) _launched = false;
    }
    // Before the start and after the end too: obstacles push whoever stands there.
    if (!_launched && !_isFlying) LimitShove();

    if (!_isGliderActive && gravity != Gravity) gravity = Gravity;
    const float verticalSpeed = _rigidbody->velocity().y;
    // An open glider stops pulling down once the fall is fast enough.
    if (!(_isGliderActive && verticalSpeed <= kGliderTerminalFall))
        _rigidbody->AddForce(Vec3::Down() * (gravity * _rigidbody->mass), ForceMode::Force);

    if (!RoundInProgress()) return;

    if (_isFlying && flyingTimer <= 0 && _grounded && verticalSpeed > kHardestLanding) {
        SetAnimBool(IsFlying, false);
        if (_characterModel) _characterModel->UnFly();
        _isFlying = false;
        flyingTimer = flyingTime;
    }

    if (_isStumbling) {
        if (Stopped()) {
            GetUp();
        } else {
            _rigidbody->constraints = RigidbodyConstraints::None;
            // A character lying on the ground scrapes to a halt: its capsule has no friction,
            // so without this brake a knock-down would slide it off the course.
            if (_grounded) {
                const Vec3 v = _rigidbody->velocity();
                const float keep = 1 / (1 + kDownedBrake * Time::fixedDeltaTime());
                _rigidbody->AddForce({v.x * (keep - 1), 0, v.z * (keep - 1)}, ForceMode::VelocityChange);
            }
        }
        return;
    }

    // The jump's own rise is over once gravity has taken half of it back; till then the ground
    // probe may still reach the floor it left, and a request waits for the landing.
    if (_risingFromJump && _rigidbody->velocity().y <= JumpForce / 2) _risingFromJump = false;
    if (_jump && _grounded && !_risingFromJump) CarryOutJump();
    MeasureHeightAboveGround();
    AutoCloseGlider();
    _alowToGlide = minHeightToUseGlider < currentDistanceToGround &&
                   _rigidbody->velocity().y < VerticalSpeedTouseGlider && !_isGliderActive;
}

void CharacterMovement::Finished(bool tellTheRoom) {
    _finished = true;
    if (tellTheRoom && _view && NetworkClient::Current().InRoom()) _view->RPC(reachedFinishRPC, RpcTarget::Others);
}

void CharacterMovement::ReachedFinishElsewhere() {
    _finished = true;
    if (!race) return;
    if (auto* player = dynamic_cast<Player*>(this)) race->playerFinished.Invoke(*player);
    else if (auto* bot = dynamic_cast<BotMovement*>(this)) race->botFinishedElsewhere.Invoke(*bot);
}

void CharacterMovement::LimitShove() {
    const Vec3 v = _rigidbody->velocity();
    const float along = std::sqrt(v.x * v.x + v.z * v.z);
    if (along <= kTopShoveSpeed) return;
    const float keep = kTopShoveSpeed / along;
    _rigidbody->SetVelocity({v.x * keep, v.y, v.z * keep});
}

// --- ground and height

void CharacterMovement::CheckGround() {
    if (!GroundCheck) {
        if (!_warnedNoGroundCheck)
            Debug::LogWarning(
                fmt::format("{}: GroundCheck is not set, the character never finds ground", gameObject().name));
        _warnedNoGroundCheck = true;
        return;
    }
    // A trigger volume is nothing to stand on.
    static thread_local std::vector<Collider*> underFeet;
    Physics::OverlapSphereNonAlloc(GroundCheck->position(), GroundDistance, underFeet, GroundMask,
                                   QueryTriggerInteraction::Ignore);
    const bool wasGrounded = _grounded;
    _grounded = !underFeet.empty();
    // A landing is heard when the character comes down, not when it steps off a kerb.
    if (_grounded && !wasGrounded && _rigidbody && _rigidbody->velocity().y < kLandingSoundSpeed)
        Sound::PlayAt(SoundNames::Land, transform().position());
    // Whatever it stands on now, the character no longer rides the floor it was carried by,
    // unless that floor is an elevator: then it rides this one.
    if (!_grounded) return;
    Transform* carrier = nullptr;
    for (Collider* floor : underFeet)
        if (floor->GetComponent<ElevatorHandler>()) carrier = &floor->transform();
    if (transform().parent() != carrier) transform().SetParent(carrier, true);
}

void CharacterMovement::MeasureHeightAboveGround() {
    RaycastHit hit;
    if (Physics::Raycast(transform().position(), Vec3::Down(), hit, kHeightRayLength, withoutDeadlineMask)) {
        currentDistanceToGround = hit.distance < kTouchingGround ? 0 : hit.distance;
    } else if (currentDistanceToGround > 1) {
        currentDistanceToGround = kLostGroundHeight;
    }
}

// --- jump and glider

void CharacterMovement::Jump() {
    if (_isGliderActive && GliderActivated) TryStopUseGlider();
    _jump = true;
    TryStartUseGlider();
}

void CharacterMovement::CarryOutJump() {
    if (IsBoostActive) {
        const std::string trick = "anim_ver" + std::to_string(Random::Range(1, 4));
        SetAnimTrigger(trick);
        if (boosterID >= 0 && static_cast<size_t>(boosterID) < transport.size() && transport[boosterID]) {
            if (auto* vehicleAnim = transport[boosterID]->GetComponentInChildren<Animator>(true))
                vehicleAnim->SetTrigger(trick);
        }
    } else {
        SetAnimTrigger("Jump");
    }
    // The probe finds the floor a step or two before the feet meet it: a jump made then starts
    // from standing, not from the fall, which would swallow it.
    const float fall = std::min(_rigidbody->velocity().y, 0.0f);
    _rigidbody->AddForce(transform().up() * (JumpForce - fall), ForceMode::VelocityChange);
    Sound::PlayAt(SoundNames::Jump, transform().position());
    _grounded = false;
    _jump = false;
    // Rising on its own jump, not on what it stands on: an elevator going up may be faster.
    _risingFromJump = true;
}

void CharacterMovement::TryStartUseGlider() {
    if (!_alowToGlide || _isGliderActive || IsBoostActive) return;
    GliderActivated = true;
    Sound::PlayAt(SoundNames::GliderOpen, transform().position());
    ShowGlider(true);
    SetAnimTrigger("Glider");
    if (_gliderAnim) _gliderAnim->SetTrigger("Glider");
    _isGliderActive = true;
    gravity = Mathf::Clamp(gravity - reduceMassWhenWithGlider, 5.0f, 10000.0f);
}

void CharacterMovement::TryStopUseGlider() {
    if (!_isGliderActive) return;
    GliderActivated = false;
    _alowToGlide = false;
    _isGliderActive = false;
    ShowGlider(false);
    SetAnimTrigger("Glider");
    gravity += reduceMassWhenWithGlider;
}

void CharacterMovement::AutoCloseGlider() {
    if (!_isGliderActive) return;
    if (currentDistanceToGround < heightToHideGlider || IsBoostActive) {
        _isGliderActive = false;
        ShowGlider(false);
        gravity += reduceMassWhenWithGlider;
    }
}

void CharacterMovement::ShowGlider(bool shown) {
    if (glider) glider->SetActive(shown);
}

// --- driving

std::optional<float> CharacterMovement::DriveSpeed() const {
    if (_isGliderActive) return SpeedWhileGliderIsActive;
    if (_isFlying) return std::nullopt;
    if (_isRunSliding && _grounded) return std::nullopt;
    if (_grounded && IsBoostActive) return std::nullopt;
    if (_grounded) return SpeedOnGround;
    return SpeedWhileJump;
}

void CharacterMovement::ApplyForce(float SpeedMultiplierByType, Vec3 targetVelocity) {
    const float tx = -(SpeedMultiplierByType * targetVelocity.x);
    const float tz = -(SpeedMultiplierByType * targetVelocity.z);
    const double dx = tx, dz = tz;
    if (_rigidbody &&
        (dx > kDriveThreshold || dz < -kDriveThreshold || dz > kDriveThreshold || dx < -kDriveThreshold)) {
        const Vec3 v = _rigidbody->velocity();
        _rigidbody->AddForce({tx - v.x, 0, tz - v.z}, ForceMode::VelocityChange);
        if (Animator* a = FreshAnim()) a->speed = 1;
    }
    if (!FreshAnim() || _isStumbling) return;
    if (RoundInProgress() && !_isFlying) SetAnimBool(IsRunning, _direction.SqrMagnitude() > 0);
}

void CharacterMovement::BoostActive(Vec3 targetVelocity) {
    if (!_rigidbody) return;
    const float tx = -(BoostSpeed * targetVelocity.x);
    const float tz = -(BoostSpeed * targetVelocity.z);
    const Vec3 v = _rigidbody->velocity();
    // Boost speed is reached over several steps, not at once.
    _rigidbody->AddForce({Mathf::Clamp(tx - v.x, -kBoostSideStep, kBoostSideStep), 0,
                          Mathf::Clamp(tz - v.z, -kBoostForwardStep, kBoostForwardStep)},
                         ForceMode::VelocityChange);
}

void CharacterMovement::Punch(Vec3 direction, Rigidbody& someone) {
    if (_isStumbling) return;
    someone.AddForce(Vec3::ClampMagnitude(direction, kPunchReach) * kPunchImpulse, ForceMode::Impulse);
}

// --- stumbling and flying

void CharacterMovement::Stumble() {
    if (IsBoostActive || !IsLocallyControlled()) return;
    SetAnimBool(IsRunning, false);
    if (_rigidbody) {
        _rigidbody->constraints = RigidbodyConstraints::None;
        if (!_isStumbling) _rigidbody->AddForce(transform().forward() * kStumbleImpulse, ForceMode::Impulse);
    }
    if (!_isStumbling) Sound::PlayAt(SoundNames::KnockDown, transform().position());
    if (!_isStumbling && race) race->stumbled.Invoke(IsLocalPlayer());
    if (!_isStumbling) GameEvents::Current().characterKnockedDown.Invoke({transform().position(), IsLocalPlayer()});
    _isStumbling = true;
}

bool CharacterMovement::Stopped() const {
    if (!_grounded || !_rigidbody) return false;
    const Vec3 v = _rigidbody->velocity();
    return std::fabs(v.x) < kStoppedSpeed && std::fabs(v.y) < kStoppedSpeed && std::fabs(v.z) < kStoppedSpeed;
}

void CharacterMovement::GetUp() {
    ResetRotation();
    if (_characterModel) transform().SetPosition(_characterModel->transform().position());
    _isStumbling = false;
}

void CharacterMovement::ResetRotation() {
    stumbleTimer = stumbleTime;
    if (_rigidbody && _rigidbody->constraints == RigidbodyConstraints::None)
        _rigidbody->constraints = RigidbodyConstraints::FreezeRotation;
    transform().SetRotation(Quaternion::Euler(0, kFacingYaw, 0));
}

void CharacterMovement::Launched() {
    _launched = true;
    _launchLeftGround = false;
    _launchedAt = Time::time();
}

void CharacterMovement::Fly(float force, Vec3 direction) {
    Launched();
    if (!_isFlying && _rigidbody) _rigidbody->AddForce(direction * force, ForceMode::Impulse);
    if (_characterModel) {
        transform().SetPosition(_characterModel->transform().position());
        _characterModel->Fly();
    }
    _isStumbling = false;
    _isFlying = true;
    SetAnimBool(IsRunning, false);
    SetAnimBool(IsFlying, true);
}

// --- volumes and contacts

void CharacterMovement::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("JumpTrigger") && IsBoostActive) Jump();

    if (other.CompareTag("CheckPoint")) {
        const float z = other.transform().position().z;
        // The course runs towards lower z: a checkpoint behind is never taken back.
        if (z < lastCheckPointZpos) {
            lastCheckPointZpos = z;
            lastCheckPoint = other.GetComponent<Checkpoint>();
            if (IsLocalPlayer()) Sound::Play(SoundNames::Checkpoint);
            if (!lastCheckPoint)
                Debug::LogWarning(fmt::format("{}: the CheckPoint volume has no Checkpoint", other.gameObject().name));
        }
    }

    // A copy of a character another client drives respawns there; its placement follows.
    if (other.CompareTag("DeadLine") && IsLocallyControlled()) RespawnOnLastCheckPoint();
}

bool CharacterMovement::IsLocalPlayer() const { return dynamic_cast<const Player*>(this) && IsLocallyControlled(); }

void CharacterMovement::RespawnOnLastCheckPoint() {
    if (race) race->respawned.Invoke(IsLocalPlayer());
    Sound::PlayAt(SoundNames::Fall, transform().position());
    if (_rigidbody) _rigidbody->SetVelocity(Vec3::Zero());
    Vec3 place = _startPosition;
    if (lastCheckPoint) {
        place = lastCheckPoint->GetEmptySpawnPos();
    } else {
        // Courses put a checkpoint round the start; without one, go back to where the race began.
        Debug::LogWarning(
            fmt::format("{} fell before taking any checkpoint; it starts again where it began", gameObject().name));
    }
    transform().SetPosition(place);
    transform().SetRotation(Quaternion::Euler(0, kFacingYaw, 0));
    Sound::PlayAt(SoundNames::Respawn, place);
    GameEvents::Current().characterRespawned.Invoke({place, IsLocalPlayer()});
}

void CharacterMovement::OnCollisionEnter(const Collision& collision) { Touched(collision, true); }

void CharacterMovement::OnCollisionExit(const Collision& collision) { Touched(collision, false); }

void CharacterMovement::Touched(const Collision& collision, bool starts) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // Players and bots alike are CharacterMovement; a character is never a plain one.
    if (other->CompareTag("Player") && other->GetComponent<CharacterMovement>()) {
        if (auto* otherBody = other->GetComponent<Rigidbody>())
            Punch(other->transform().position() - transform().position(), *otherBody);
    }
    if (other->CompareTag("Dirt")) SpeedOnGround += starts ? -kDirtSlowdown : kDirtSlowdown;
}

// --- animation

Animator* CharacterMovement::Anim() const { return anim.Get(); }

Animator* CharacterMovement::FreshAnim() {
    if (!anim && _characterModel) anim = _characterModel->CharacterAnimator();
    return anim.Get();
}

void CharacterMovement::SetAnimBool(const char* name, bool value) {
    if (Animator* a = FreshAnim()) a->SetBool(name, value);
}

void CharacterMovement::SetAnimTrigger(const std::string& name) {
    if (Animator* a = FreshAnim()) a->SetTrigger(name);
}

void CharacterMovement::UpdateAnimVariables() {
    Animator* a = FreshAnim();
    if (!a) return;
    a->SetBool("IsOnGround", _grounded);
    a->SetFloat("Yvelocity", _rigidbody ? _rigidbody->velocity().y : 0.0f);
}

// --- who controls the character

bool CharacterMovement::IsLocallyControlled() const {
    const bool offline = GameValuesManager::Instance && GameValuesManager::Instance->isOffline;
    return IsLocallyControlled(offline);
}

bool CharacterMovement::IsLocallyControlled(bool offline) const {
    if (offline || !host().System<NetworkClient>().IsConnected()) return true;
    // A character without a network identity has nobody else to move it.
    return !_view || _view->IsMine();
}

bool CharacterMovement::RoundInProgress() const { return race && race->gameState == race->GameInProgress; }

Rigidbody* CharacterMovement::body() const { return _rigidbody.Get(); }

CharacterModel* CharacterMovement::characterModel() const { return _characterModel.Get(); }

// --- the state stream

void CharacterMovement::OnSerializeView(StateStream& stream) {
    if (stream.IsWriting()) {
        stream.SendNext(_isStumbling);
        stream.SendNext(_isFlying);
        stream.SendNext(_grounded);
        return;
    }
    _isStumbling = stream.ReceiveNext<bool>();
    _isFlying = stream.ReceiveNext<bool>();
    if (!_isFlying && _characterModel) _characterModel->UnFly();
    _grounded = stream.ReceiveNext<bool>();
}
