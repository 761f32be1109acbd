#pragma once

#include <string>

#include "engine/Engine.h"

class BotMovement;
class Player;

// What the runners of a round see of it: its phase, and whom to tell what befell them. The
// round's controller (GameManager, above this folder) is a Race; the characters and the course's
// objects find it in the scene, read its phase, and announce on it, and the round hears them.
class Race : public Component {
public:
    // None of the three until the round starts.
    std::string gameState;
    std::string GameCountdown = "GameCountdown";
    std::string GameInProgress = "GameInProgress";
    std::string GameEnd = "GameEnd";

    Event<bool> stumbled;   // a character went down; true for this client's own player
    Event<bool> respawned;  // a character came back from a dead line
    // The finish reports every entry; the round decides who counts.
    Event<Player&> playerFinished;
    Event<BotMovement&> botFinished;
    // The client driving this bot says it reached the finish there.
    Event<BotMovement&> botFinishedElsewhere;
};
