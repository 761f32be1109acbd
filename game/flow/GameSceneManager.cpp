/*
 * Decides which scene comes next and by which route it is loaded. LoadNextRound sends the training
 * course back to the lobby and otherwise picks a random course from levels. Courses load through
 * the network client or, offline from a course, behind the local loading screen. The
 * sceneIsLoading flag is set when a course load is issued and cleared by the scene-loaded event,
 * so repeated requests in between start no second load.
 */
#include "game/flow/GameSceneManager.h"

#include <fmt/core.h>

#include "engine/net/client/NetworkClient.h"
#include "engine/services/Services.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/ManagerInstance.h"
#include "game/flow/SceneNames.h"

void GameSceneManager::Start() { ManagerInstance::KeepIfOnlyOne<GameSceneManager>(*this, Instance); }

void GameSceneManager::OnEnable() {
    Ref<GameSceneManager> self = this;
    // Any loaded scene clears the flag, not just the course asked for. OnDisable removes the
    // listener, so each enabling adds exactly one.
    _sceneLoadedListener = host().scenes().sceneLoaded.Add([self](const std::string&) {
        if (self) self->sceneIsLoading = false;
    });
}

void GameSceneManager::OnDisable() { host().scenes().sceneLoaded.Remove(_sceneLoadedListener); }

void GameSceneManager::OnApplicationPause(bool paused) { Services::Current().advertising().OnApplicationPause(paused); }

int GameSceneManager::LevelID() const {
    std::string active = SceneManager::GetActiveSceneName();
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == active) return static_cast<int>(i);
    // Tells a scene outside the list from course 0, which GetCurrentSceneIndex does not: that one
    // answers 0 for both.
    return -1;
}

bool GameSceneManager::IsTutorial() const { return SceneManager::GetActiveSceneName() == SceneNames::Training; }

bool GameSceneManager::CheckIfLobbySceneIsActive() const {
    std::string active = SceneManager::GetActiveSceneName();
    return active == SceneNames::Lobby || active == SceneNames::LoadingScreen;
}

int GameSceneManager::GetCurrentSceneIndex(std::string_view sceneName) const {
    int index = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == sceneName) index = static_cast<int>(i);
    return index;
}

int GameSceneManager::GetRandomIntExcept(int min, int max, int except) {
    int r = Random::Range(min, max);
    // A hit on the excluded value moves to a neighbour instead of rolling again. Excluding 3, a
    // roll of 3 becomes 2; excluding the minimum 0, a roll of 0 becomes 1, since one lower would
    // leave the range.
    if (r == except) r = (except == min && except != max) ? except + 1 : except - 1;
    Debug::Log(fmt::format("{} random int", r));
    return r;
}

int GameSceneManager::GetRandomNumber(int min, int max) { return Random::Range(min, max); }

void GameSceneManager::LoadNextRound() {
    // A first run's training goes back to the lobby, which ends the boot. The boot controller
    // itself is no sign of training: it lives on through the lobby's first frame.
    if (IsTutorial()) {
        LoadLobby();
        return;
    }
    Debug::Log("Loading next online round");
    if (!sceneIsLoading) LoadNextCourse();
    // Reported whether or not a load was issued; the course being left is still the active scene.
    GameEvents::Current().nextRoundRequested.Invoke();
}

void GameSceneManager::LoadNextCourse() {
    if (!GameValuesManager::Instance) {
        Debug::LogError("LoadNextRound: there is no GameValuesManager");
        return;
    }
    const bool offline = GameValuesManager::Instance->isOffline;
    const bool lobby = CheckIfLobbySceneIsActive();
    const int count = static_cast<int>(levels.size());
    const int current = GetCurrentSceneIndex(SceneManager::GetActiveSceneName());
    // Offline play uses the network client too when it starts from the lobby; the local loading
    // screen serves just the step from one offline course to the next.
    if (!offline || lobby) {
        // From the lobby any course may come up; from a course, the one being left is excluded so
        // that it is not played twice running.
        int index = lobby ? GetRandomNumber(0, count) : GetRandomIntExcept(0, count, current);
        NetworkClient::Current().LoadLevel(levels[static_cast<size_t>(index)]);
    } else {
        int index = GetRandomIntExcept(0, count, current);
        if (!GameSceneLoadingManager::Instance) {
            Debug::LogError("LoadNextRound: there is no GameSceneLoadingManager");
            return;
        }
        GameSceneLoadingManager::Instance->StartLoadingSceneOffline(levels[static_cast<size_t>(index)]);
    }
    // Reached only after a load was issued. The early returns above leave the flag false, so a
    // later request can try again.
    sceneIsLoading = true;
}

// Does not consult or set sceneIsLoading, so a course load under way does not hold back the return
// to the lobby.
void GameSceneManager::LoadLobby() {
    if (!GameSceneLoadingManager::Instance) {
        Debug::LogError("LoadLobby: there is no GameSceneLoadingManager");
        return;
    }
    GameSceneLoadingManager::Instance->StartLoadingSceneOffline(SceneNames::Lobby);
}
