/*
 * Runs a picker for skins and vehicles: Start spawns a figure for each template, then shows the
 * saved skin with the vehicles hidden. Previous and Next step through whichever list
 * transportIsHidden selects, and ShowSkin or ShowTransport switches the figures. Locked skins can
 * be browsed but are not saved; the last unlocked one is remembered separately and is the figure
 * that rides the vehicles. Choices go to GameValuesManager, and the picker still works without it.
 */
#include "game/characters/ItemManager.h"

#include <fmt/core.h>

#include "engine/animation/Animator.h"
#include "game/characters/CharacterModel.h"
#include "game/flow/GameValuesManager.h"

namespace {
// The animator trigger of each vehicle, by vehicle index.
constexpr const char* kVehicleTriggers[] = {"BoosterOne_Wheel_Bike", "BoosterRollers", "BoosterScooter",
                                            "BoosterSkate"};
}  // namespace

void ItemManager::Start() {
    Spawn("CharacterModelsForItemManager", skins);
    Spawn("Transport", transport);
    GameValuesManager* values = GameValuesManager::Instance.Get();
    if (!values) Debug::LogError("ItemManager: there are no game values; showing the first skin and vehicle");
    currentTransportIndex = values ? values->transportIndex : 0;
    // A saved index past the end of the list falls back to 0 through Wrap.
    const int selected = values ? values->skinIndex : 0;
    // Browsing starts at the selected skin, so entering the lobby keeps the player's choice.
    currentSkinIndex = Wrap(selected, static_cast<int>(skins.size()));
    ShowSkin(currentSkinIndex);
    Transport(false);
    if (!lockedUI) return;
    Ref<ItemManager> self = this;
    // The handler tests self before using it, and ignores unlocks while this object is inactive in
    // the hierarchy.
    lockedUI->skinUnlocked.Add([self](int index) {
        if (self && self->gameObject().activeInHierarchy()) self->UnlockedSkin(index);
    });
}

void ItemManager::Spawn(std::string_view folder, std::vector<Ref<GameObject>>& into) {
    const std::vector<Template> templates = Resources::LoadAll(folder);
    if (templates.empty()) Debug::LogWarning(fmt::format("ItemManager: the resource folder \"{}\" is empty", folder));
    for (const Template& t : templates)
        if (GameObject* made = Instantiate(t, transform().position(), transform().rotation(), &transform()))
            into.push_back(made);
}

// Meant for single steps, not a modulo: with 4 entries, 4 gives 0 and -1 gives 3, but 9 also gives
// 0. An empty list gives 0, which the Show methods then reject by their range checks.
int ItemManager::Wrap(int index, int count) {
    if (count <= 0) return 0;
    if (index < 0) return count - 1;
    if (index >= count) return 0;
    return index;
}

// An index beyond the end of the record counts as locked, so a figure without an entry cannot be
// selected.
bool ItemManager::IsUnlocked(int index) const {
    GameValuesManager* values = GameValuesManager::Instance.Get();
    // Without the record only the first skin, which every player owns, counts as unlocked.
    if (!values) return index == 0;
    const auto& unlocked = values->skinsUnlocked;
    return index >= 0 && index < static_cast<int>(unlocked.size()) && unlocked[static_cast<size_t>(index)];
}

// Prefers the animator the character model names and searches the figure's children only when
// there is none. Callers must handle null.
Animator* ItemManager::FigureAnimator(int index) const {
    if (index < 0 || index >= static_cast<int>(skins.size()) || !skins[static_cast<size_t>(index)]) return nullptr;
    GameObject& figure = *skins[static_cast<size_t>(index)];
    if (auto* model = figure.GetComponentInChildren<CharacterModel>(true))
        if (Animator* animator = model->CharacterAnimator()) return animator;
    return figure.GetComponentInChildren<Animator>(true);
}

void ItemManager::ShowSkin(int index) {
    if (index < 0 || index >= static_cast<int>(skins.size())) {
        Debug::LogError(fmt::format("ItemManager: there is no skin figure {} (there are {})", index, skins.size()));
        return;
    }
    if (IsUnlocked(index)) {
        for (size_t i = 0; i < skins.size(); ++i)
            if (skins[i]) skins[i]->SetActive(static_cast<int>(i) == index);
        HideLockPanel();
        // Reached only for unlocked skins, so browsing onto a locked one leaves both this index
        // and the saved choice as they were.
        lastUnlockedSelectedSkinIndex = index;
        if (GameValuesManager* values = GameValuesManager::Instance.Get()) values->SetSkinIndex(index);
    } else {
        for (auto& figure : skins)
            if (figure) figure->SetActive(false);
        ShowLockPanel(index);
    }
}

void ItemManager::ShowLockPanel(int index) {
    if (lockedUI) lockedUI->Show(index);
    else Debug::LogWarning("ItemManager: lockedUI is not set; a locked skin shows no panel");
}

void ItemManager::HideLockPanel() {
    if (lockedUI) lockedUI->Hide();
    else Debug::LogWarning("ItemManager: lockedUI is not set");
}

void ItemManager::SkinMode() {
    for (auto& vehicle : transport)
        if (vehicle) vehicle->SetActive(false);
    // ShowTransport set the flag on this figure, so it is cleared before ShowSkin below can move
    // lastUnlockedSelectedSkinIndex to another one.
    if (Animator* animator = FigureAnimator(lastUnlockedSelectedSkinIndex)) animator->SetBool("IsBoostActive", false);
    transportIsHidden = true;
    ShowSkin(currentSkinIndex);
}

void ItemManager::ShowTransport(int index) {
    if (index < 0 || index >= static_cast<int>(transport.size())) {
        Debug::LogError(
            fmt::format("ItemManager: there is no vehicle figure {} (there are {})", index, transport.size()));
        return;
    }
    for (size_t i = 0; i < transport.size(); ++i)
        if (transport[i]) transport[i]->SetActive(static_cast<int>(i) == index);
    // Browsing may have stopped on a locked skin, with every figure hidden and the lock panel up.
    // Showing the last unlocked skin brings back a rider and closes the panel.
    ShowSkin(lastUnlockedSelectedSkinIndex);
    if (Animator* animator = FigureAnimator(lastUnlockedSelectedSkinIndex)) {
        animator->SetBool("IsBoostActive", true);
        // The trigger table has four entries, 0 to 3; a vehicle with a higher index still gets the
        // boost flag but no trigger.
        if (index <= 3) animator->SetTrigger(kVehicleTriggers[index]);
    }
    if (GameValuesManager* values = GameValuesManager::Instance.Get()) values->transportIndex = currentTransportIndex;
    transportIsHidden = false;
}

void ItemManager::Transport(bool isEnabled) {
    if (isEnabled) ShowTransport(currentTransportIndex);
    else SkinMode();
}

void ItemManager::Previous() {
    // The skin index moves even onto locked skins, so the next press continues from there.
    if (transportIsHidden) {
        currentSkinIndex = Wrap(currentSkinIndex - 1, static_cast<int>(skins.size()));
        ShowSkin(currentSkinIndex);
    } else {
        currentTransportIndex = Wrap(currentTransportIndex - 1, static_cast<int>(transport.size()));
        ShowTransport(currentTransportIndex);
    }
}

void ItemManager::Next() {
    if (transportIsHidden) {
        currentSkinIndex = Wrap(currentSkinIndex + 1, static_cast<int>(skins.size()));
        ShowSkin(currentSkinIndex);
    } else {
        currentTransportIndex = Wrap(currentTransportIndex + 1, static_cast<int>(transport.size()));
        ShowTransport(currentTransportIndex);
    }
}

void ItemManager::UnlockedSkin(int index) {
    currentSkinIndex = Wrap(currentSkinIndex, static_cast<int>(skins.size()));
    ShowSkin(index);
}
