/*
 * Carries a run's state across scenes and settles it in the lobby. RoundStarted opens a run,
 * Qualified records the place, and GameEnded turns the place into a reward and shows it. Update
 * does nothing until the lobby or loading screen is active; then it offers the reward for payment,
 * closes the run and clears the round's values. Skins follow a separate path: Awake sizes the
 * list, Load reads the saved choices over it, and UnlockSkin and SetSkinIndex write them back.
 */
#include "game/flow/GameValuesManager.h"

#include <cmath>

#include <fmt/core.h>

#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/ManagerInstance.h"

std::string GameValuesManager::FormatNumber(double value) {
    // Only whole values below 1e15 are cast, which keeps the cast within the range of long long;
    // fractions, infinities and NaN take the other path.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return fmt::format("{}", static_cast<long long>(value));
    return fmt::format("{}", value);
}

void GameValuesManager::Awake() {
    if (!ManagerInstance::KeepIfOnlyOne<GameValuesManager>(*this, Instance)) return;
    // The list must have its size before Load, which fills only slots that exist.
    skinsUnlocked.assign(Resources::LoadAll("CharacterModelsForItemManager").size(), false);
    if (!skinsUnlocked.empty()) skinsUnlocked[0] = true;
    Load();
}

void GameValuesManager::Load() {
    std::string saved = PlayerPrefs::GetString(SkinsUnlockedKey, "");
    size_t first = saved.find_first_not_of(' ');
    size_t last = saved.find_last_not_of(' ');
    saved = first == std::string::npos ? std::string() : saved.substr(first, last - first + 1);
    Debug::Log(saved);
    // One sign per skin, in list order: with three skins, "+-+" unlocks the first and third.
    // Surplus signs are ignored, and skins beyond a shorter record keep their defaults.
    for (size_t i = 0; i < saved.size() && i < skinsUnlocked.size(); ++i) {
        if (saved[i] == '+') skinsUnlocked[i] = true;
        else if (saved[i] == '-') skinsUnlocked[i] = false;
    }
    // Read after the unlock record, since the saved choice counts only if that skin is unlocked.
    const int selected = PlayerPrefs::GetInt(SelectedSkinKey, 0);
    if (selected >= 0 && selected < static_cast<int>(skinsUnlocked.size()) &&
        skinsUnlocked[static_cast<size_t>(selected)])
        skinIndex = selected;
    else if (selected != 0)
        Debug::LogWarning(
            fmt::format("GameValuesManager: the saved skin {} is not an unlocked skin; the first skin is worn",
                        selected));
}

void GameValuesManager::SetSkinIndex(int index) {
    // Taken even for a locked or unknown skin; only the saved choice is restricted to unlocked
    // ones.
    skinIndex = index;
    if (index >= 0 && index < static_cast<int>(skinsUnlocked.size()) && skinsUnlocked[static_cast<size_t>(index)] &&
        PlayerPrefs::GetInt(SelectedSkinKey, 0) != index)
        PlayerPrefs::SetInt(SelectedSkinKey, index);
}

void GameValuesManager::Save() {
    std::string record;
    record.reserve(skinsUnlocked.size());
    for (bool unlocked : skinsUnlocked) record += unlocked ? '+' : '-';
    PlayerPrefs::SetString(SkinsUnlockedKey, record);
}

void GameValuesManager::UnlockSkin(int index) {
    if (index < 0 || index >= static_cast<int>(skinsUnlocked.size())) {
        Debug::LogError(fmt::format("UnlockSkin: there is no skin {}", index));
        return;
    }
    skinsUnlocked[static_cast<size_t>(index)] = true;
    Save();
}

void GameValuesManager::SetGameMode(std::string_view mode) {
    // Any name other than the two online ones, unknown names included, means offline.
    isOffline = !(mode == OnlineGameMode || mode == TournamentGameMode);
}

void GameValuesManager::ResetValues(int rounds, double, bool, bool) {
    round = rounds;
    isQualified = false;
    reward = 0;
    place = 0;
}

void GameValuesManager::Qualified(int newPlace) {
    isQualified = true;
    place = newPlace;
}

void GameValuesManager::RoundStarted(bool training) {
    if (!training) _inRun = true;
}

void GameValuesManager::GameEnded() {
    // Places count from 1 and rewards from 0: with the default list, place 2 earns rewards[1],
    // 200. Place 0 or 4 earns nothing and shows no screen.
    if (place < 1 || place > static_cast<int>(rewards.size())) return;
    reward = cachedReward = rewards[static_cast<size_t>(place - 1)];
    _placement = place;
    if (!placementUI) {
        placementUI = Instantiate(placementScreenTemplate, Vec3::Zero(), Quaternion::Identity());
        if (!placementUI) {
            Debug::LogError("GameEnded: the placement screen template is missing");
            return;
        }
    }
    for (Text* text : placementUI->GetComponentsInChildren<Text>(true)) {
        const std::string& name = text->gameObject().name;
        if (name == "RewardText") {
            currentRewardText = text;
            text->text = FormatNumber(reward);
        } else if (name == "PlacementText") {
            text->text = fmt::format("{} place!", place);
        }
    }
    // The player's own block of the podium carries its badge.
    for (size_t n = 1; n <= rewards.size(); ++n)
        if (Transform* you = placementUI->transform().Find(fmt::format("Podium{}/You", n)))
            you->gameObject().SetActive(static_cast<int>(n) == place);
    PlacementOffer offer{placementUI.Get(), reward};
    // Listeners answer by changing the offer, so the flag is read only after this call, and before
    // placementShown passes it on.
    GameEvents::Current().placementOffered.Invoke(offer);
    canDoubleReward = offer.doublingOffered;
    GameEvents::Current().placementShown.Invoke(
        PlacementShown{place, static_cast<int>(std::trunc(reward)), canDoubleReward});
}

void GameValuesManager::DoubleReward() {
    // Both copies change together: 300 becomes 600 in the pending reward and in the cached one.
    reward = cachedReward = cachedReward * 2;
    _rewardDoubled = true;
    if (currentRewardText) currentRewardText->text = FormatNumber(reward);
}

void GameValuesManager::Update() {
    if (!GameSceneManager::Instance || !GameSceneManager::Instance->CheckIfLobbySceneIsActive()) return;
    // Kept because reward is zeroed before EndRun reports it.
    const double paid = reward;
    RewardDue due{reward};
    // A run without a reward still asks, because the answer brings the balance that EndRun
    // announces.
    if (reward != 0 || _inRun) GameEvents::Current().rewardDue.Invoke(due);
    if (reward != 0) {
        if (!due.banked) Debug::LogError("GameValuesManager: there is no CurrencyBank to pay the reward into");
        // Cleared even when nobody banked it, so the error is logged once and not on every lobby
        // frame.
        reward = 0;
    }
    if (_inRun) EndRun(paid, due.balance);
    isQualified = false;
    round = 0;
    reward = 0;
    place = 0;
}

void GameValuesManager::EndRun(double paid, int balance) {
    // The record is filled before the fields are reset, and they are reset before the event goes
    // out, so listeners already see the run closed.
    const RunEnded ended{_placement, static_cast<int>(std::trunc(paid)), _rewardDoubled, balance};
    _inRun = false;
    _placement = 0;
    _rewardDoubled = false;
    GameEvents::Current().runEnded.Invoke(ended);
}
