#include "game/online/GameManagerPUN.h"

#include <vector>

#include "engine/net/NetworkClient.h"
#include "game/flow/GameValuesManager.h"
#include "game/round/GameManager.h"

namespace Com::Kelvaroth7::Wobbleon {

void GameManagerPUN::Start() {
    Instance = this;
    gameManager = FindObjectOfType<GameManager>();
    if (!gameManager) Debug::LogError("GameManagerPUN: there is no GameManager in the scene");

    // Offline the round controller runs the round alone.
    if (!GameValuesManager::Instance || GameValuesManager::Instance->isOffline) {
        Destroy(gameObject());
        return;
    }
    isCheckingForPlayers = true;
    // A second copy in the scene gives way to the first, which keeps the round in step.
    const std::vector<GameManagerPUN*> all = FindObjectsOfType<GameManagerPUN>();
    if (all.front() != this) {
        Instance = all.front();
        Destroy(gameObject());
    }
}

void GameManagerPUN::LeaveRoom() {
    // This client is never in a room, so there is nothing to wait for before the lobby.
    SceneManager::LoadScene(lobbyScene);
}

void GameManagerPUN::Disconnect() { NetworkClient::Current().Disconnect(); }

void GameManagerPUN::LoadOfflineLevel() { SceneManager::LoadScene(offlineLevelScene); }

void GameManagerPUN::SetGameValues(bool isQualifiedToSet, bool isWinnerToSet, int roundToSet) {
    isQualified = isQualifiedToSet;
    isWinner = isWinnerToSet;
    round = roundToSet;
}

}  // namespace Com::Kelvaroth7::Wobbleon
