/*
 * Runs a popup whose answered state outlives the session as a text preference. Init claims the
 * shared instance, settles the reward and its label, then loads the flag. Rate opens the store
 * link and goes through Close, which sets the flag, saves it and hides the object, before it logs
 * the click and adds the coins.
 */
#include "game/ui/RateOurApp.h"

#include <algorithm>

#include "engine/services/Services.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticsEventsManager.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/ManagerInstance.h"

namespace UI::Popups {

void RateOurApp::Init() {
    if (!ManagerInstance::KeepFirst(*this, Instance)) return;
    InitReward();
    Load();
}

void RateOurApp::InitReward() {
    // A negative setting such as -5 becomes 0, so the label is hidden and Rate adds 0 coins
    // instead of taking some away.
    countCoinsReward = std::max(0, countCoinsReward);
    if (!rewardText) return;
    if (countCoinsReward <= 0) rewardText->gameObject().SetActive(false);
    rewardText->text = std::to_string(countCoinsReward);
}

void RateOurApp::Load() {
    std::string saved = PlayerPrefs::GetString(RatedAppKey, "");
    // Text other than these two leaves ratedApp at the value it had.
    if (saved == "false") ratedApp = false;
    else if (saved == "true") ratedApp = true;
}

void RateOurApp::Save() {
    if (ratedApp) PlayerPrefs::SetString(RatedAppKey, "true");
    PlayerPrefs::Save();
}

void RateOurApp::Show() { gameObject().SetActive(true); }

void RateOurApp::Close() {
    ratedApp = true;
    Save();
    gameObject().SetActive(false);
}

void RateOurApp::Rate() {
    Services::Current().links().OpenURL(StoreLink);
    Close();
    if (AnalyticsEventsManager::Instance) AnalyticsEventsManager::Instance->LogRateUsClick();
    if (CurrencyBank::Instance) CurrencyBank::Instance->AddCoins(countCoinsReward);
}

}  // namespace UI::Popups
