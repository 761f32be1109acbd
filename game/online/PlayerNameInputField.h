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

    void Start() override;
};

}  // namespace Com::Kelvaroth7::Wobbleon
