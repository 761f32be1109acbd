#include "game/online/Launcher.h"

#include "engine/net/NetworkClient.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/SceneNames.h"

namespace Com::Kelvaroth7::Wobbleon {

void Launcher::Awake() {
    gameModeSelected = GameValuesManager::OnlineGameMode;
    NetworkClient::Current().automaticallySyncScene = true;
    ConnectToServer();
}

void Launcher::Start() {
    if (progressLabel) progressLabel->SetActive(false);
    if (controlPanel) controlPanel->SetActive(true);
}

void Launcher::ConnectToServer() {
    NetworkClient& client = NetworkClient::Current();
    isConnecting = client.ConnectUsingSettings();
    client.gameVersion = gameVersion;
    if (gameObject().activeInHierarchy()) StartRoutine(RetryConnection());
}

Routine Launcher::RetryConnection() {
    co_await Wait(0.5f);
    ConnectToServer();
}

void Launcher::SelectMode(const char* mode) {
    gameModeSelected = mode;
    if (GameValuesManager::Instance) GameValuesManager::Instance->SetGameMode(mode);
    else Debug::LogError("Launcher: there is no GameValuesManager to take the game mode");
}

void Launcher::PlaySolo() {
    SelectMode(GameValuesManager::OnlineGameMode);
    Connect();
}

void Launcher::PlayTournament() {
    SelectMode(GameValuesManager::TournamentGameMode);
    Connect();
}

void Launcher::PlayOffline() {
    SelectMode(GameValuesManager::OfflineGameMode);
    Connect();
}

void Launcher::PlayTrainingLevel() {
    SelectMode(GameValuesManager::OfflineGameMode);
    SceneManager::LoadScene(SceneNames::Training);
}

void Launcher::LoadOfflineScene(std::string) {
    if (GameSceneManager::Instance) GameSceneManager::Instance->LoadNextRound();
}

void Launcher::Connect() {
    if (gameModeSelected != GameValuesManager::OnlineGameMode &&
        gameModeSelected != GameValuesManager::TournamentGameMode) {
        if (GameSceneManager::Instance) GameSceneManager::Instance->LoadNextRound();
        else Debug::LogError("Launcher: there is no GameSceneManager to load a course");
        return;
    }
    // Online play starts once the service is connected and ready; until then the button waits.
    if (!NetworkClient::Current().IsConnectedAndReady()) return;
}

void Launcher::Disconnect() { NetworkClient::Current().Disconnect(); }

}  // namespace Com::Kelvaroth7::Wobbleon
