/*
 * Loads the named scene directly, without the loading screen; the testing entry sets the mode
 * first so it is in place when the scene starts.
 */
#include "game/flow/LoadScene.h"

#include "game/flow/GameValuesManager.h"

void LoadScene::LoadLevel(std::string sceneName) { SceneManager::LoadScene(sceneName); }

void LoadScene::LoadLevelForTesting(std::string sceneName) {
    if (GameValuesManager::Instance) GameValuesManager::Instance->SetGameMode(GameValuesManager::OfflineGameMode);
    SceneManager::LoadScene(sceneName);
}
