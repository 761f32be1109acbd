#include "game/characters/ElevatorHandler.h"

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

void ElevatorHandler::OnCollisionEnter(const Collision& collision) {
    GameObject* who = collision.gameObject;
    if (!who || !who->CompareTag("Player")) return;
    who->transform().SetParent(&transform(), true);
    if (auto* body = who->GetComponent<Rigidbody>()) body->SetVelocity(Vec3::Zero());
}

void ElevatorHandler::OnCollisionExit(const Collision& collision) {
    GameObject* who = collision.gameObject;
    if (!who || !who->CompareTag("Player")) return;
    // It may ride another floor by now; only this one lets go of it.
    if (who->transform().parent() == &transform()) who->transform().SetParent(nullptr, true);
}
