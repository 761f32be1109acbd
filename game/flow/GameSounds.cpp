/*
 * Turns the game's announcements into sounds. The constructor subscribes to button clicks, game
 * events and scene loads; most handlers simply play a clip, while the round handlers and the
 * scene-load handler also manage the one music voice kept in `_music`. Starting a round, ending it
 * or loading a scene stops that voice first, so two tracks never overlap.
 */
#include "game/flow/GameSounds.h"

#include <string>

#include "engine/audio/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiEvents.h"
#include "game/flow/GameEvents.h"
#include "game/flow/SoundNames.h"

namespace {

// Buttons that close or leave sound as going back.
bool GoesBack(const std::string& name) {
    // A case-sensitive match anywhere in the name: "CloseShop" goes back, "closeShop" does not.
    for (const char* word : {"Back", "Close", "Exit", "Cancel", "Leave", "No"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

GameSounds::GameSounds(Host& host) : _host(host) {
    host.System<UiEvents>().buttonClicked.Add([](const Button& button) {
        Sound::Play(GoesBack(button.gameObject().name) ? SoundNames::Back : SoundNames::Click);
    });
    GameEvents& events = host.System<GameEvents>();
    events.roundStarted.Add([this](const RoundStarted& e) { OnRoundStarted(e); });
    events.roundEnded.Add([this](const RoundEnded& e) { OnRoundEnded(e); });
    events.characterQualified.Add([](const CharacterQualified& e) {
        Sound::Play(e.localPlayer ? SoundNames::Qualified : SoundNames::OtherQualified);
        if (e.localPlayer) Sound::Play(SoundNames::QualifiedCall);
    });
    events.placementShown.Add([](const PlacementShown&) { Sound::Play(SoundNames::FinishFanfare); });
    events.runEnded.Add([](const RunEnded& e) {
        // A run that ended without a reward stays silent.
        if (e.reward > 0) Sound::Play(e.doubled ? SoundNames::RewardDoubled : SoundNames::CoinsCount);
    });
    events.skinBought.Add([](const SkinBought&) { Sound::Play(SoundNames::SkinBought); });
    events.purchaseGranted.Add([](const PurchaseGranted& e) {
        if (e.coins > 0) Sound::Play(SoundNames::PackBought);
    });
    // The race's music ends with the course.
    host.scenes().sceneLoaded.Add([this](const std::string&) { StopMusic(); });
}

void GameSounds::OnRoundStarted(const RoundStarted& e) {
    StopMusic();
    // The final round is round 3 or later, or an earlier one with at most one place left: round 1
    // with quota 1 is final. Training never is, whatever its quota.
    const bool final = !e.training && (e.round >= 3 || e.quota <= 1);
    Host::Scope scope(_host);
    _music = Sound::Play(final ? SoundNames::FinalMusic : SoundNames::RaceMusic);
    if (final) Sound::Play(SoundNames::FinalRoundCall);
    else if (!e.training && e.round >= 0 && e.round < int(SoundNames::RoundCalls.size()))
        Sound::Play(SoundNames::RoundCalls[size_t(e.round)]);
}

void GameSounds::OnRoundEnded(const RoundEnded& e) {
    StopMusic();
    Host::Scope scope(_host);
    if (!e.playerQualified) {
        Sound::Play(SoundNames::Eliminated);
        Sound::Play(SoundNames::EliminatedCall);
    } else if (e.place == 1 && e.quota <= 1) Sound::Play(SoundNames::VictorySting);
}

void GameSounds::StopMusic() {
    Host::Scope scope(_host);
    Sound::Stop(_music);
    // 0 stands for no music, so a repeated stop does not name the old voice again.
    _music = 0;
}
