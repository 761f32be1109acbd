/*
 * Carries the player's name between the saved preferences, the input field and the network client:
 * Awake loads it, and SetPlayerName stores each accepted value.
 */
#include "game/online/PlayerNameInputField.h"

#include "engine/net/client/NetworkClient.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/InputField.h"

namespace Com::Kelvaroth7::Wobbleon {

void PlayerNameInputField::Awake() {
    std::string name;
    if (auto* field = GetComponent<InputField>(); field && PlayerPrefs::HasKey(PlayerNamePrefKey)) {
        name = PlayerPrefs::GetString(PlayerNamePrefKey);
        field->SetText(name);
    }
    NetworkClient::Current().nickName = name;
}

void PlayerNameInputField::SetPlayerName(std::string value) {
    // An empty value returns before either write, so the earlier nickname and saved name both
    // stay.
    if (value.empty()) {
        Debug::LogError("Player Name is null or empty");
        return;
    }
    NetworkClient::Current().nickName = value;
    PlayerPrefs::SetString(PlayerNamePrefKey, value);
}

}  // namespace Com::Kelvaroth7::Wobbleon
