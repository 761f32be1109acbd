/*
 * Turns a character's slide on at first touch and off when it leaves, for solid and trigger slides
 * alike. The four handlers differ only in how they find the toucher and in the flag they pass to
 * Touch.
 */
#include "game/level/Slider.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/characters/CharacterMovement.h"
#include "game/level/Touching.h"

namespace SlidersNotUI {

void Slider::OnCollisionEnter(const Collision& collision) { Touch(collision.gameObject, true); }
void Slider::OnCollisionExit(const Collision& collision) { Touch(collision.gameObject, false); }
void Slider::OnTriggerEnter(Collider& other) { Touch(&Touching::Toucher(other), true); }
void Slider::OnTriggerExit(Collider& other) { Touch(&Touching::Toucher(other), false); }

void Slider::Touch(GameObject* who, bool starts) {
    // The pointer may be null for a solid contact, so it is tested before the tag is read.
    if (!who || !who->CompareTag("Player")) return;
    CharacterMovement* character = Touching::Controller(*who);
    if (!character) return;
    if (starts) character->RunSlide();
    else character->UnRunSlide();
}

}  // namespace SlidersNotUI
