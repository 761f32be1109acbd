/*
 * Start looks up the body and the race once. Each physics step then holds the body frozen or
 * drives it, and a collision reads the same body's velocity to decide on a stumble.
 */
#include "game/level/Cheeze.h"

#include <fmt/core.h>

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CharacterMovement.h"
#include "game/characters/Race.h"
#include "game/level/Touching.h"

void Cheeze::Start() {
    rig = GetComponent<Rigidbody>();
    race = FindObjectOfType<Race>();
    if (!rig) Debug::LogWarning(fmt::format("{}: Cheeze has no Rigidbody", gameObject().name));
    if (!race) Debug::LogWarning(fmt::format("{}: Cheeze finds no GameManager", gameObject().name));
}

void Cheeze::FixedUpdate() {
    Rigidbody* body = rig.Get();
    if (!body) return;
    Race* round = race.Get();
    if (!round || round->gameState != round->GameInProgress) {
        body->constraints = RigidbodyConstraints::FreezeAll;
        return;
    }
    using C = RigidbodyConstraints;
    // Only a full freeze is replaced, so this acts on the first step of a running race and leaves
    // later steps alone.
    if (body->constraints == C::FreezeAll)
        body->constraints = C::FreezePositionX | C::FreezeRotationX | C::FreezeRotationZ;
    // At a z velocity of -4 the push goes on; at -5 it stops, though a slope can still add speed.
    if (body->velocity().z > -kTripSpeed) body->AddForce(Vec3::Forward() * -kDrive, ForceMode::Acceleration);
}

void Cheeze::OnCollisionEnter(const Collision& collision) {
    Rigidbody* body = rig.Get();
    if (!body || !(body->velocity().z < -kTripSpeed)) return;
    GameObject* who = collision.gameObject;
    if (!who || !who->CompareTag("Player")) return;
    if (CharacterMovement* character = Touching::Controller(*who)) character->Stumble();
}
