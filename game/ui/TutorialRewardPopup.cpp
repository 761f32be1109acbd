#include "game/ui/TutorialRewardPopup.h"

#include "engine/ui/Text.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/ManagerInstance.h"

namespace UI::Popups {

void TutorialRewardPopup::Init() {
    if (!ManagerInstance::KeepFirst(*this, Instance)) return;
    if (rewardText) rewardText->text = std::to_string(rewardCount);
    Close();
}

void TutorialRewardPopup::Show() { gameObject().SetActive(true); }
void TutorialRewardPopup::Close() { gameObject().SetActive(false); }

void TutorialRewardPopup::ClaimButton() {
    if (CurrencyBank::Instance) CurrencyBank::Instance->AddCoins(rewardCount);
    if (GameSceneManager::Instance) GameSceneManager::Instance->LoadLobby();
    Close();
}

}  // namespace UI::Popups
