/*
 * Forwards to whichever host is current at the call; the active scene's name is returned as a
 * copy, so later switches don't change it.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Host.h"

void SceneManager::LoadScene(std::string_view name) { Host::Current().LoadScene(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return Host::Current().LoadSceneAsync(name);
}
std::string SceneManager::GetActiveSceneName() { return Host::Current().scenes().activeSceneName(); }
