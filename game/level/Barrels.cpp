/*
 * Moves a barrel between two x positions by giving its navigation agent one destination at a time.
 * Start picks a side and aims; FixedUpdate waits for arrival, flips the side and aims again. Only
 * a controlling client steers, but collisions are handled without that test.
 */
#include "game/level/Barrels.h"

#include <fmt/core.h>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/views/NetworkTransformView.h"
#include "engine/physics/Collision.h"
#include "game/characters/CharacterMovement.h"
#include "game/flow/GameValuesManager.h"
#include "game/level/Touching.h"

bool Barrels::Offline() const {
    // Either the chosen mode or a missing connection is enough, so an online mode without a
    // connection still moves its barrels.
    return (GameValuesManager::Instance && GameValuesManager::Instance->isOffline) ||
           !host().System<NetworkClient>().IsConnected();
}

bool Barrels::Controlled() const {
    if (Offline()) return true;
    // A barrel without a network identity has nobody else to steer it.
    auto* view = GetComponent<NetworkView>();
    return !view || view->IsMine();
}

void Barrels::Start() {
    // Content names only an object's first component: the placement sync joins the view's list here.
    if (auto* view = GetComponent<NetworkView>(); view && view->observedComponents.empty())
        if (auto* placement = GetComponent<NetworkTransformView>()) view->observedComponents.emplace_back(placement);
    thisAgent = GetComponent<NavMeshAgent>();
    if (!thisAgent) {
        Debug::LogWarning(fmt::format("{}: Barrels has no NavMeshAgent", gameObject().name));
        return;
    }
    if (!Controlled()) return;
    isMovingLeft = Random::Range(1, 3) == 1;
    Aim();
}

void Barrels::Aim() {
    NavMeshAgent* agent = thisAgent.Get();
    if (!agent) return;
    // With MapWideness 8 and SetPositions off, the targets are x = 8 when moving left and x = -8
    // otherwise.
    const float x = isMovingLeft ? (SetPositions ? Pos1X : MapWideness) : (SetPositions ? Pos2X : -MapWideness);
    const Vec3 at = transform().position();
    // Keeps the present height and z, so only x is steered.
    agent->SetDestination({x, at.y, at.z});
}

void Barrels::FixedUpdate() {
    NavMeshAgent* agent = thisAgent.Get();
    if (!agent || !(Controlled() || Offline())) return;
    // Only x decides arrival; height and z play no part.
    if (!Mathf::Approximately(transform().position().x, agent->destination().x)) return;
    isMovingLeft = !isMovingLeft;
    Aim();
}

void Barrels::OnCollisionEnter(const Collision& collision) {
    GameObject* who = collision.gameObject;
    if (!who || !who->CompareTag("Player")) return;
    if (CharacterMovement* character = Touching::Controller(*who)) character->Stumble();
}
