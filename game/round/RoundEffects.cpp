/*
 * Turns round events into particle bursts and a screen fade. OnEnable subscribes to GameEvents and
 * keeps the handles that OnDisable needs to unsubscribe, so the handlers capturing this object
 * don't outlast its enabled time. A local respawn sets the cover to full, and Update then clears
 * it frame by frame. An effect whose reference is unset is skipped.
 */
#include "game/round/RoundEffects.h"

#include <algorithm>

#include "game/characters/Player.h"
#include "game/flow/GameEvents.h"
#include "game/round/GameManager.h"

void RoundEffects::OnEnable() {
    GameEvents& events = GameEvents::Current();
    _qualified = events.characterQualified.Add([this](const CharacterQualified& e) { Qualified(e); });
    _knocked = events.characterKnockedDown.Add([this](const CharacterMishap& e) { KnockedDown(e); });
    _respawned = events.characterRespawned.Add([this](const CharacterMishap& e) { Respawned(e); });
    SetCover(0);
}

void RoundEffects::OnDisable() {
    GameEvents& events = GameEvents::Current();
    events.characterQualified.Remove(_qualified);
    events.characterKnockedDown.Remove(_knocked);
    events.characterRespawned.Remove(_respawned);
}

void RoundEffects::Qualified(const CharacterQualified& e) {
    if (!e.localPlayer || !confetti) return;
    // Announced before the qualified character leaves the course, so it is still where it finished.
    const GameManager* round = FindObjectOfType<GameManager>();
    const Player* player = round ? round->localPlayer.Get() : nullptr;
    if (player) confetti->EmitAt(player->transform().position() + Vec3{0, 2.5f, 0}, confettiCount);
}

void RoundEffects::KnockedDown(const CharacterMishap& e) {
    if (dust) dust->EmitAt(e.position + Vec3{0, 0.2f, 0}, dustCount);
}

void RoundEffects::Respawned(const CharacterMishap& e) {
    if (puff) puff->EmitAt(e.position + Vec3{0, 0.8f, 0}, puffCount);
    if (e.localPlayer) {
        // A respawn during a running fade starts it again from full cover.
        _fadeLeft = 1;
        SetCover(1);
    }
}

void RoundEffects::Update() {
    if (_fadeLeft <= 0) return;
    // _fadeLeft is a fraction, not seconds: with fadeSeconds 0.6, a frame of 0.06 s takes off 0.1.
    // The clamp makes the last step land on exactly 0, which lets SetCover switch the cover object
    // off.
    _fadeLeft = std::max(0.0f, _fadeLeft - Time::deltaTime() / fadeSeconds);
    SetCover(_fadeLeft);
}

void RoundEffects::SetCover(float alpha) {
    if (!fade) return;
    fade->color.a = alpha;
    fade->gameObject().SetActive(alpha > 0);
}
