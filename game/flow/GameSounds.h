#pragma once

#include "engine/audio/AudioSystem.h"
#include "engine/core/HostSystem.h"

class Host;
struct RoundStarted;
struct RoundEnded;

// The sounds of what the game announces: clicks, the race's music (faster in the final round),
// qualifications and eliminations, the run's reward and purchases. Made by the app once its
// sound is set up; the game's components play their own moments (a jump, a bounce) themselves.
class GameSounds final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Game;

    explicit GameSounds(Host& host);

private:
    void OnRoundStarted(const RoundStarted& e);
    void OnRoundEnded(const RoundEnded& e);
    void StopMusic();

    Host& _host;
    AudioSystem::VoiceId _music = 0;
};
