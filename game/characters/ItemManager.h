#pragma once

#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "game/economy/SkinBuyPanel.h"

class Animator;

// The lobby's character model display: one skin figure at a time, optionally riding a vehicle.
// Only unlocked skins are written to the game values, so the skin a player races with is the last
// unlocked one shown here; a vehicle browsed to is selected at once.
class ItemManager : public Component {
public:
    std::vector<Ref<GameObject>> transport;
    std::vector<Ref<GameObject>> skins;
    Ref<SkinBuyPanel> lockedUI;  // the lock panel shown over a locked skin
    int currentSkinIndex = 0;
    int lastUnlockedSelectedSkinIndex = 0;
    int currentTransportIndex = 0;
    bool transportIsHidden = false;

    // One skin (skin mode) or one vehicle (vehicle mode) back or forward, wrapping round.
    void Previous();
    void Next();
    // true: show the current vehicle under the selected skin; false: back to skin mode.
    void Transport(bool isEnabled);
    // The skin shop has just unlocked this skin.
    void UnlockedSkin(int index);

    static void Fields(FieldSet<ItemManager>& f) {
        f.Field("transport", &ItemManager::transport);
        f.Field("skins", &ItemManager::skins);
        f.Field("lockedUI", &ItemManager::lockedUI);
        f.Field("currentSkinIndex", &ItemManager::currentSkinIndex);
        f.Field("lastUnlockedSelectedSkinIndex", &ItemManager::lastUnlockedSelectedSkinIndex);
        f.Field("currentTransportIndex", &ItemManager::currentTransportIndex);
        f.Method("Previous", &ItemManager::Previous);
        f.Method("Next", &ItemManager::Next);
        f.Method("Transport", &ItemManager::Transport);
    }

    void Start() override;

private:
    void ShowSkin(int index);
    void ShowTransport(int index);
    void SkinMode();
    bool IsUnlocked(int index) const;
    void ShowLockPanel(int index);
    void HideLockPanel();
    Animator* FigureAnimator(int index) const;
    static int Wrap(int index, int count);
    void Spawn(std::string_view folder, std::vector<Ref<GameObject>>& into);
};
