#include "game/characters/BotMovement.h"

#include <fmt/core.h>

#include <algorithm>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/FinishLine.h"
#include "game/flow/GameValuesManager.h"

BotMovement::BotMovement() = default;

void BotMovement::Start() {
    CharacterMovement::Start();
    isOffline = GameValuesManager::Instance && GameValuesManager::Instance->isOffline;
    isMinePlayer = IsLocallyControlled(isOffline);
    finish = FindObjectOfType<FinishLine>();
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
    if (_putOnFinish) {
        const Vec3 v = _rigidbody->velocity();
        _rigidbody->AddForce({-v.x, 0, -v.z}, ForceMode::VelocityChange);
        return;
    }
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
    self->transform().SetPosition(self->PlaceOnFinish());
    if (self->_rigidbody) self->_rigidbody->SetVelocity(Vec3::Zero());
    self->_putOnFinish = true;
}

Vec3 BotMovement::PlaceOnFinish() const {
    const Transform& line = finish->transform();
    const Vec3 point = line.position();
    const CapsuleCollider* capsule = GetComponent<CapsuleCollider>();
    const float radius = capsule ? capsule->radius() : 0.5f;
    const Vec3 centre = capsule ? capsule->center() : Vec3::Up() * radius;
    // Places a body's width apart: along the line as far as the volume holds the whole body,
    // before and past it as far as the body still reaches into the volume.
    const BoxCollider* volume = finish->GetComponent<BoxCollider>();
    const Vec3 size = volume ? Vec3::Scale(volume->size(), line.lossyScale()) : Vec3::Zero();
    const float spacing = 2 * radius + 0.1f;
    const int across = std::max(0, static_cast<int>((size.x / 2 - radius) / spacing));
    const int along = std::max(0, static_cast<int>((size.z / 2 + radius - 0.1f) / spacing));
    auto steps = [](int most) {  // 0, 1, -1, 2, -2 ...
        std::vector<float> out{0};
        for (int k = 1; k <= most; ++k) out.insert(out.end(), {static_cast<float>(k), static_cast<float>(-k)});
        return out;
    };
    std::vector<Vec3> places;
    for (float j : steps(along))
        for (float i : steps(across)) places.push_back(point + (line.right() * i + line.forward() * j) * spacing);
    std::stable_sort(places.begin(), places.end(),
                     [&](Vec3 a, Vec3 b) { return (a - point).SqrMagnitude() < (b - point).SqrMagnitude(); });
    auto nobodyAt = [&](Vec3 at) {
        for (Collider* c :
             Physics::OverlapSphere(at + centre, radius, Physics::AllLayers, QueryTriggerInteraction::Ignore)) {
            Rigidbody* body = c->attachedRigidbody();
            const CharacterMovement* someone = body ? body->GetComponent<CharacterMovement>() : nullptr;
            if (someone && someone != this) return false;
        }
        return true;
    };
    const Vec3 up = Vec3::Up() * (centre.y + radius);
    for (Vec3 at : places) {
        // The nearest place with nobody on it and a floor under it.
        if (nobodyAt(at) &&
            Physics::Raycast(at + up, Vec3::Down(), up.y + 1.5f, GroundMask, QueryTriggerInteraction::Ignore))
            return at;
    }
    return point;  // a full finish: its own point, as before
}
