/*
 * Solid and trigger contacts meet in Touched, which only plays the sound and starts the halves'
 * animations. The tile itself changes later, when DisableColider and Destroy act on the parent.
 */
#include "game/level/HexCookie.h"

#include "engine/animation/Animator.h"
#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/flow/SoundNames.h"
#include "game/level/Touching.h"

void HexCookie::Fields(FieldSet<HexCookie>& f) {
    f.Field("leftPart", &HexCookie::leftPart);
    f.Field("rightPart", &HexCookie::rightPart);
    // Clip events find these methods by the registered names, so the spelling here must match the
    // clips.
    f.Method("DisableColider", &HexCookie::DisableColider);
    f.Method("Destroy", &HexCookie::Destroy);
}

void HexCookie::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject) Touched(*collision.gameObject);
}

void HexCookie::OnTriggerEnter(Collider& other) { Touched(Touching::Toucher(other)); }

void HexCookie::Touched(GameObject& who) {
    // Every touch of every tile by every runner: nothing a reader of the log needs.
    if (!who.CompareTag("Player")) return;
    Sound::PlayAt(SoundNames::HexBreak, transform().position());
    if (Animator* left = leftPart.Get()) left->SetTrigger("left");
    if (Animator* right = rightPart.Get()) right->SetTrigger("right");
}

void HexCookie::DisableColider() {
    Transform* tile = transform().parent();
    if (!tile) return;
    if (auto* collider = tile->gameObject().GetComponent<Collider>()) collider->SetEnabled(false);
}

void HexCookie::Destroy() {
    Transform* tile = transform().parent();
    // The qualifier is needed because this class's own Destroy hides the inherited one. Without a
    // parent, the component's own object is removed.
    Component::Destroy(tile ? tile->gameObject() : gameObject());
}
