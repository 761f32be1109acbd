#include "game/online/DisconnectButton.h"

#include "engine/net/client/NetworkClient.h"
#include "engine/ui/Button.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/online/GameManagerPUN.h"

void DisconnectButton::Start() {
    if (!button) button = GetComponent<Button>();
    if (!button) {
        Debug::LogError("DisconnectButton: there is no button to bind");
        return;
    }
    Ref<DisconnectButton> self = this;
    const bool offline = GameValuesManager::Instance && GameValuesManager::Instance->isOffline;
    button->onClick.Add([self, offline] {
        if (!self) return;
        if (offline) {
            if (GameSceneManager::Instance) GameSceneManager::Instance->LoadLobby();
        } else {
            self->LeaveRoom();
        }
    });
}

void DisconnectButton::LeaveRoom() {
    // Leaving a room needs a connection; without one the click does nothing.
    if (!NetworkClient::Current().IsConnected()) return;
    // Out of the room first; the lobby follows once the room is left.
    if (Com::Kelvaroth7::Wobbleon::GameManagerPUN::Instance)
        Com::Kelvaroth7::Wobbleon::GameManagerPUN::Instance->LeaveRoom();
    else if (GameSceneManager::Instance) GameSceneManager::Instance->LoadLobby();
}
