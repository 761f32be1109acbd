#include "game/level/CommonObstacleActions.h"

#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"
#include "game/flow/SoundNames.h"

namespace {

// What touches a trigger is the body its collider belongs to, as for a solid contact.
GameObject& Toucher(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    return body ? body->gameObject() : other.gameObject();
}

}  // namespace

void CommonObstacleActions::Start() {
    // Each client draws for itself: the spin sense need not agree between players.
    if (RandomRotate && Random::Range(0, 2) == 0) RotatingAround = -RotatingAround;
}

void CommonObstacleActions::FixedUpdate() {
    const Vec3 angles = RotatingAround * (Speed * Time::fixedDeltaTime());
    // A still obstacle is left untouched, so it stays plain static geometry.
    if (angles == Vec3::Zero()) return;
    transform().Rotate(angles, Space::Self);
}

void CommonObstacleActions::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject) return;
    Push(*collision.gameObject);
    StumbleCharacter(*collision.gameObject);
}

void CommonObstacleActions::OnCollisionStay(const Collision& collision) {
    if (collision.gameObject) Push(*collision.gameObject);
}

void CommonObstacleActions::OnTriggerEnter(Collider& other) {
    GameObject& toucher = Toucher(other);
    Push(toucher);
    StumbleCharacter(toucher);
}

void CommonObstacleActions::OnTriggerStay(Collider& other) { Push(Toucher(other)); }

void CommonObstacleActions::Push(GameObject& other) {
    if (!AddForce) return;
    auto* body = other.GetComponent<Rigidbody>();
    if (!body) return;
    if (!AcceleratingForce) {
        body->AddForce(ForceDirection * Force, ForceMode::Impulse);
        return;
    }
    if (!UseObjectForForceDirection) {
        body->AddForce(ForceDirection * Force, ForceMode::Force);
    } else if (objectForForceDirection) {
        body->AddForce(objectForForceDirection->forward() * Force, ForceMode::Force);
    }
}

void CommonObstacleActions::StumbleCharacter(GameObject& other) {
    if (!StumbleOnCollision) return;
    // No tag test: whatever carries a controller goes down.
    auto* player = other.GetComponent<Player>();
    auto* bot = other.GetComponent<BotMovement>();
    if (player || bot) Sound::PlayAt(SoundNames::ObstacleHit, other.transform().position());
    if (player) player->Stumble();
    if (bot) bot->Stumble();
}
