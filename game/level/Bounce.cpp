/*
 * Launches everyone standing on the pad after a short wind-up. The first player to enter starts
 * the routine; others who enter before the launch share it, and those who leave in time are
 * dropped. `wasUsed` blocks a second routine until the recoil is over.
 */
#include "game/level/Bounce.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/Player.h"
#include "game/flow/SoundNames.h"
#include "game/level/Touching.h"

void Bounce::OnTriggerEnter(Collider& other) {
    GameObject& who = Touching::Toucher(other);
    if (!who.CompareTag("Player")) return;
    const bool listed = std::any_of(dudes.begin(), dudes.end(),
                                    [&](const Ref<GameObject>& d) { return d.Get() == &who; });
    // Listed once even if several colliders enter, so nobody is pushed twice in a launch.
    if (!listed) dudes.emplace_back(&who);
    if (wasUsed) return;
    wasUsed = true;
    StartRoutine(LaunchAfterWindUp());
}

void Bounce::OnTriggerExit(Collider& other) {
    GameObject& who = Touching::Toucher(other);
    // Also clears out objects destroyed while on the pad.
    std::erase_if(dudes, [&](const Ref<GameObject>& d) { return !d || d.Get() == &who; });
}

Routine Bounce::LaunchAfterWindUp() {
    co_await Wait(preparingTime);
    Launch();
    co_await Wait(recoilTime);
    wasUsed = false;
}

void Bounce::Launch() {
    // Follows the pad's own up direction, so a tilted pad throws sideways too.
    const Vec3 push = transform().up() * powerOfBounce;
    Sound::PlayAt(SoundNames::BouncePad, transform().position());
    for (const Ref<GameObject>& dude : dudes) {
        GameObject* who = dude.Get();
        if (!who) continue;
        // A velocity change ignores mass: light and heavy bodies gain the same speed.
        if (auto* body = who->GetComponent<Rigidbody>()) body->AddForce(push, ForceMode::VelocityChange);
        if (CharacterMovement* character = Touching::Controller(*who)) character->Launched();
        if (auto* player = who->GetComponent<Player>()) {
            if (Animator* anim = player->Anim()) anim->SetTrigger("Jump");
            player->currentCameraAngle = TargetCameraAngleWhileBounce;
        }
    }
}
