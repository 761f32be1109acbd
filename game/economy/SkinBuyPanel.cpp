/*
 * Shows the locked picture and price of one skin and sells it. Initialize reads the templates once
 * and may be triggered by Start, by showing or by buying, whichever comes first. Show stores the
 * index that Buy later uses, so the skin on display is the one paid for. Buy makes its checks
 * first, then takes the coins, records the unlock and tells the listeners.
 */
#include "game/economy/SkinBuyPanel.h"

#include <fmt/core.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticsEventsManager.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameValuesManager.h"

void SkinBuyPanel::Start() {
    if (!_initialized) Initialize();
}

void SkinBuyPanel::Initialize() {
    // Set first, so Start does not repeat the work when Show or Buy got here before it.
    _initialized = true;
    lockedImages = Resources::LoadAll("LockedSkinImages");
    skins = Resources::LoadAll("Skins");
    // A template is only a name: build each once, out of sight, to read the picture it carries.
    _lockedSprites.clear();
    for (const Template& t : lockedImages) {
        Sprite sprite;
        if (GameObject* built = Instantiate(t, Vec3::Zero(), Quaternion::Identity(), &transform())) {
            built->SetActive(false);
            if (auto* image = built->GetComponentInChildren<Image>(true)) sprite = image->sprite;
            else Debug::LogWarning(fmt::format("SkinBuyPanel: \"{}\" carries no image", t.name));
            DestroyImmediate(*built);
        }
        // Pushed even when no picture was found: the list must stay in step with the templates,
        // since a skin's index is used directly as the position here.
        _lockedSprites.push_back(sprite);
    }
}

void SkinBuyPanel::Show(int index) {
    currentSkinIndex = index;
    ShowLockedImage();
}

void SkinBuyPanel::ShowLockedImage() {
    if (!_initialized) Initialize();  // the display may ask before this panel's first frame
    if (!lockedImage) {
        Debug::LogError("SkinBuyPanel: lockedImage is not set");
        return;
    }
    lockedImage->gameObject().SetActive(true);
    const auto index = static_cast<size_t>(currentSkinIndex);
    if (currentSkinIndex >= 0 && index < _lockedSprites.size()) lockedImage->sprite = _lockedSprites[index];
    else Debug::LogError(fmt::format("SkinBuyPanel: there is no locked picture for skin {}", currentSkinIndex));
    if (!costText) return;
    if (currentSkinIndex >= 0 && index < skinCost.size()) costText->text = std::to_string(skinCost[index]);
    else Debug::LogError(fmt::format("SkinBuyPanel: skinCost has no price for skin {}", currentSkinIndex));
}

void SkinBuyPanel::Hide() {
    if (lockedImage) lockedImage->gameObject().SetActive(false);
}

void SkinBuyPanel::Buy() {
    if (!_initialized) Initialize();
    // Valid indices end one below the number of skins: with 5 loaded, 4 passes and 5 is refused.
    if (currentSkinIndex >= static_cast<int>(skins.size())) {
        Debug::Log("Skin > length");
        return;
    }
    const auto index = static_cast<size_t>(currentSkinIndex);
    // A missing price must not make a skin free.
    if (currentSkinIndex < 0 || index >= skinCost.size()) {
        Debug::LogError(
            fmt::format("SkinBuyPanel: skinCost has no price for skin {}; nothing was bought", currentSkinIndex));
        return;
    }
    CurrencyBank* bank = CurrencyBank::Instance.Get();
    if (!bank) {
        Debug::LogError("SkinBuyPanel: there is no CurrencyBank to pay with");
        return;
    }
    const int price = skinCost[index];
    // RemoveCoins compares and subtracts, so a price of -50 would pass its check and raise the
    // balance by 50.
    if (price < 0) {
        Debug::LogError(
            fmt::format("SkinBuyPanel: the price of skin {} is below 0 ({}); nothing was bought", index, price));
        return;
    }
    // The payment is the last step that can refuse the sale. On success the bank has already saved
    // the lower balance when this returns.
    if (!bank->RemoveCoins(price)) {
        Debug::Log("Skin not bought");
        if (shopScreen) shopScreen->SetActive(true);
        return;
    }
    Debug::Log("Skin bought");
    if (GameValuesManager::Instance) GameValuesManager::Instance->UnlockSkin(currentSkinIndex);
    else Debug::LogError("SkinBuyPanel: there are no game values to record the skin in");
    // Comes after UnlockSkin, so a listener that looks up the skin finds it already recorded.
    skinUnlocked.Invoke(currentSkinIndex);
    if (AnalyticsEventsManager::Instance) AnalyticsEventsManager::Instance->LogBuySkin(currentSkinIndex);
    // The balance is read after the payment, as SkinBought promises.
    GameEvents::Current().skinBought.Invoke(SkinBought{currentSkinIndex, price, bank->coins});
}
