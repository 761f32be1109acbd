#pragma once

#include "engine/Engine.h"
#include "game/characters/Player.h"

// The head-up display that belongs to one character: shown only for the local player's own,
// and removed once the character is gone.
class PlayerCanvas : public Component {
public:
    Ref<Player> parentPlayer;

    static void Fields(FieldSet<PlayerCanvas>& f) { f.Field("parentPlayer", &PlayerCanvas::parentPlayer); }

    void Start() override;
    void Update() override;
};
