#pragma once

#include <string>

#include "engine/Engine.h"

namespace Com::Kelvaroth7::Wobbleon {

// The player's name: saved, shown in the name field, and used as the network nickname.
class PlayerNameInputField : public Component {
public:
    static constexpr const char* PlayerNamePrefKey = "PlayerName";

    void SetPlayerName(std::string value);

    static void Fields(FieldSet<PlayerNameInputField>& f) {
        f.Method("SetPlayerName", &PlayerNameInputField::SetPlayerName);
    }

    // Before anything else of the lobby: a Play pressed in its first frame already carries the name.
    void Awake() override;
};

}  // namespace Com::Kelvaroth7::Wobbleon
