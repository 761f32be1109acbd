#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

class Text;

// Everything that outlives a scene load while the app runs: the mode, the round, the local
// player's qualification and place, the placement reward, the chosen skin and vehicle, the
// unlocked skins (saved) and the count of finished rounds. One instance for the app's run.
class GameValuesManager : public Component {
public:
    static inline InstanceSlot<GameValuesManager> Instance;

    static constexpr const char* OnlineGameMode = "onlineGameMode";
    static constexpr const char* TournamentGameMode = "tournamentGameMode";
    static constexpr const char* OfflineGameMode = "offlineGameMode";
    static constexpr const char* SkinsUnlockedKey = "skinsUnlocked";
    // The skin last chosen in the lobby, so a bought skin stays the one worn after a restart.
    static constexpr const char* SelectedSkinKey = "selectedSkin";

    int round = 0;
    double reward = 0;
    int place = 0;
    int skinIndex = 0;
    int transportIndex = 0;
    int countFinishLevels = 0;
    std::vector<double> rewards = {300, 200, 100};
    bool isQualified = false;
    bool isOffline = false;
    std::vector<bool> skinsUnlocked;
    Ref<Text> currentRewardText;
    Ref<GameObject> placementUI;
    Template placementScreenTemplate;
    double cachedReward = 0;
    bool canDoubleReward = false;

    void SetGameMode(std::string_view mode);
    bool CheckIfIsOffline() const { return isOffline; }
    int GetRound() const { return round; }
    void NextRound() { round += 1; }
    // The reward and the two flags are taken and ignored, as callers have always passed them.
    void ResetValues(int rounds, double ignoredReward = 0, bool ignoredQualified = false, bool ignoredWinner = false);
    void Qualified(int newPlace);
    void Eliminated() { isQualified = false; }
    bool CheckIfQualified() const { return isQualified; }
    double GetReward() const { return reward; }
    void SetReward(double value) { reward = value; }
    // A round's countdown began. A round outside the training course makes a run of it, which
    // ends (announced on GameEvents, with its reward) on the return to the lobby.
    void RoundStarted(bool training);
    // Shows the placement screen with the reward for the final round's place.
    void GameEnded();
    void DoubleReward();
    bool CanDoubleReward() const { return canDoubleReward; }
    int SkinIndex() const { return skinIndex; }
    int TransportIndex() const { return transportIndex; }
    // Selects a skin; an unlocked one is saved as the selection.
    void SetSkinIndex(int index);
    void SetTransportIndex(int index) { transportIndex = index; }
    const std::vector<bool>& SkinsUnlocked() const { return skinsUnlocked; }
    void UnlockSkin(int index);
    int GetCountFinishLevels() const { return countFinishLevels; }
    void AddCountFinishLevels(int count) { countFinishLevels += count; }

    // The number as the game prints it: whole values without decimals.
    static std::string FormatNumber(double value);

    static void Fields(FieldSet<GameValuesManager>& f) {
        f.Field("rewards", &GameValuesManager::rewards);
        f.Field("placementScreenTemplate", &GameValuesManager::placementScreenTemplate);
        f.Method("SetGameMode", &GameValuesManager::SetGameMode);
        f.Method("DoubleReward", &GameValuesManager::DoubleReward);
    }

    void Awake() override;
    void Update() override;

private:
    void Load();
    void Save();
    void EndRun(double paid, int balance);

    bool _inRun = false;  // a run's round started and the lobby has not been reached since
    int _placement = 0;   // the place the placement screen showed in this run; 0 for none
    bool _rewardDoubled = false;
};
