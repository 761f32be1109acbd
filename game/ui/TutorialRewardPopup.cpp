#include "game/ui/TutorialRewardPopup.h"

#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/LoadingManager.h"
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
    // The reward and the first-run flag are one saved step: a crash before it replays the
    // training and pays once, a crash after it never sees the training again.
    PlayerPrefs::Transaction step;
    if (CurrencyBank::Instance) CurrencyBank::Instance->AddCoins(rewardCount);
    LoadingManager::Save();
    if (!step.Commit() && CurrencyBank::Instance) CurrencyBank::Instance->Load();  // back to what is saved
    if (GameSceneManager::Instance) GameSceneManager::Instance->LoadLobby();
    Close();
}

}  // namespace UI::Popups
