/*
 * Solid contacts and trigger entries both lead to Blow, and only the first touch counts: staying
 * in contact adds no further flight.
 */
#include "game/level/Fan.h"

#include "engine/physics/Collision.h"
#include "game/characters/CharacterMovement.h"
#include "game/level/Touching.h"

void Fan::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject) Blow(*collision.gameObject);
}

void Fan::OnTriggerEnter(Collider& other) { Blow(Touching::Toucher(other)); }

// With the default fields the flight impulse is (0, 10, -10) times 4, that is (0, 40, -40).
void Fan::Blow(GameObject& who) {
    // No tag test: whatever carries a controller flies.
    if (CharacterMovement* character = Touching::Controller(who)) character->Fly(force, direction);
}
