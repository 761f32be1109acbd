#include "game/characters/BotMovement.h"

#include <fmt/core.h>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/GameValuesManager.h"
#include "game/level/Finish.h"

BotMovement::BotMovement() = default;

void BotMovement::Start() {
    CharacterMovement::Start();
    isOffline = GameValuesManager::Instance && GameValuesManager::Instance->isOffline;
    isMinePlayer = IsLocallyControlled(isOffline);
    finish = FindObjectOfType<::Finish>();
    if (!finish) Debug::LogWarning(fmt::format("{}: there is no Finish in the scene to run to", gameObject().name));
}

void BotMovement::Update() {
    CharacterMovement::Update();
    // A bot always steers: straight ahead, wherever it faces.
    _direction = transform().forward();
}

void BotMovement::FixedUpdate() {
    CharacterMovement::FixedUpdate();
    if (!IsLocallyControlled(isOffline) || !RoundInProgress() || _isStumbling || !_rigidbody) return;
    // Walked off an edge with a jump still wanted: open the glider as soon as it may.
    if (_jump && !_grounded) TryStartUseGlider();
    if (_grounded) LookForObstacle();
    Move();
}

void BotMovement::LookForObstacle() {
    const Vec3 origin = transform().position() + Vec3::Up() * kLookAheadHeight;
    if (Physics::Raycast(origin, transform().forward(), kLookAheadDistance, kLookAheadMask)) Jump();
}

void BotMovement::Move() {
    FreshAnim();
    // Straight at the finish, at the bot's own height: no smoothing, no physics.
    if (finish) {
        const Vec3 goal = finish->transform().position();
        transform().LookAt({goal.x, transform().position().y, goal.z});
    }
    // The core flips the sign, so the negated forward drives the bot forwards. Bots never boost.
    if (std::optional<float> speed = DriveSpeed()) ApplyForce(*speed, -transform().forward());
}

Task BotMovement::Finish() {
    // A copy of a bot another client drives is put on the finish there, not here.
    if (!IsLocallyControlled(isOffline)) co_return;
    Ref<BotMovement> self = this;
    co_await Delay(Random::Range(kFinishDelayMinMs, kFinishDelayMaxMs));
    if (!self) co_return;
    if (!self->finish) {
        Debug::LogWarning(fmt::format("{}: no finish to be put on", self->gameObject().name));
        co_return;
    }
    self->transform().SetPosition(self->finish->transform().position());
}
