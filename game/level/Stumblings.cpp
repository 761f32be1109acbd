/*
 * Solid contacts and trigger entries share Trip, which needs both the Player tag and a character
 * controller; anything else passes without effect.
 */
#include "game/level/Stumblings.h"

#include "engine/physics/Collision.h"
#include "game/characters/CharacterMovement.h"
#include "game/level/Touching.h"

void Stumblings::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject) Trip(*collision.gameObject);
}

void Stumblings::OnTriggerEnter(Collider& other) { Trip(Touching::Toucher(other)); }

void Stumblings::Trip(GameObject& who) {
    if (!who.CompareTag("Player")) return;
    if (CharacterMovement* character = Touching::Controller(who)) character->Stumble();
}
