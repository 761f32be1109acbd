/*
 * Turns a collider into the object that carries its rigidbody, or the collider's own object
 * without one, and looks for Player before BotMovement there.
 */
#include "game/level/Touching.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"

GameObject& Touching::Toucher(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    return body ? body->gameObject() : other.gameObject();
}

CharacterMovement* Touching::Controller(GameObject& character) {
    if (auto* player = character.GetComponent<Player>()) return player;
    return character.GetComponent<BotMovement>();
}
