#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

// The scene catalogue: the course list, the lobby test, and the way to the next course or back to
// the lobby. One instance lives for the app's whole run.
class GameSceneManager : public Component {
public:
    static inline InstanceSlot<GameSceneManager> Instance;

    // Built in; a course's index here is its LevelID.
    const std::vector<std::string> levels = {"zarnu_MAP", "Level_5_hex", "Level_4_candy_new"};
    bool sceneIsLoading = false;

    const std::vector<std::string>& Levels() const { return levels; }
    // Index of the active scene in the course list, or -1 when it is not a course.
    int LevelID() const;
    bool IsTutorial() const;
    // "Lobby" or "LoadingScreen" is active.
    bool CheckIfLobbySceneIsActive() const;

    void LoadNextRound();
    void LoadLobby();
    // The last course-list index of the name, or 0.
    int GetCurrentSceneIndex(std::string_view sceneName) const;
    // A draw in [min, max) that gives way to a neighbour when it hits `except`.
    int GetRandomIntExcept(int min, int max, int except);
    int GetRandomNumber(int min, int max);

    static void Fields(FieldSet<GameSceneManager>& f) {
        f.Method("LoadNextRound", &GameSceneManager::LoadNextRound);
        f.Method("LoadLobby", &GameSceneManager::LoadLobby);
    }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    // Step 3 of LoadNextRound: picks the next course and loads it.
    void LoadNextCourse();
    uint64_t _sceneLoadedListener = 0;
};
