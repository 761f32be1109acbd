#pragma once

#include <cstdint>

#include "engine/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"

struct CharacterMishap;
struct CharacterQualified;

// What the course shows when something happens to a runner: confetti over this client's own
// character as it qualifies, dust where anyone is knocked down, a puff where anyone is put back
// on a checkpoint, and a short fade from black when it is this client's own character.
class RoundEffects : public Component {
public:
    Ref<ParticleSystem> confetti;
    Ref<ParticleSystem> dust;
    Ref<ParticleSystem> puff;
    Ref<Image> fade;  // a full-screen cover, clear when no fade runs
    int confettiCount = 150;
    int dustCount = 14;
    int puffCount = 24;
    float fadeSeconds = 0.6f;

    // How dark the cover is now: 1 just after the local player fell, 0 once it has faded.
    float FadeLeft() const { return _fadeLeft; }

    static void Fields(FieldSet<RoundEffects>& f) {
        f.Field("confetti", &RoundEffects::confetti);
        f.Field("dust", &RoundEffects::dust);
        f.Field("puff", &RoundEffects::puff);
        f.Field("fade", &RoundEffects::fade);
        f.Field("confettiCount", &RoundEffects::confettiCount, {0, 5000});
        f.Field("dustCount", &RoundEffects::dustCount, {0, 500});
        f.Field("puffCount", &RoundEffects::puffCount, {0, 500});
        f.Field("fadeSeconds", &RoundEffects::fadeSeconds, {0.01f, 10});
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Qualified(const CharacterQualified& e);
    void KnockedDown(const CharacterMishap& e);
    void Respawned(const CharacterMishap& e);
    void SetCover(float alpha);

    uint64_t _qualified = 0, _knocked = 0, _respawned = 0;
    float _fadeLeft = 0;
};
