/*
 * Switches the panel between its two forms and handles a click on the doubling button. The click
 * asks the advert component for a rewarded video, and the reward is doubled only in the callback
 * that runs once the video has been rewarded.
 */
#include "game/economy/UIReward.h"

#include "engine/ui/Button.h"
#include "game/economy/IronSourceManager.h"
#include "game/flow/GameValuesManager.h"

void UIReward::SetDoublingReward(bool value) {
    doublingReward = value;
    if (defaultMenu) defaultMenu->gameObject().SetActive(!value);
    if (doublingMenu) doublingMenu->gameObject().SetActive(value);
    if (doublingButton) doublingButton->gameObject().SetActive(value);
}

void UIReward::Start() {
    if (!doublingButton) {
        Debug::LogError("UIReward: the doubling button is not set");
        return;
    }
    Ref<UIReward> self = this;
    doublingButton->onClick.Add([self] {
        if (self) self->OnDoublingClicked();
    });
}

void UIReward::OnDoublingClicked() {
    // Hides the button before the video is asked for, so a second click cannot request another
    // doubling.
    SetDoublingReward(false);
    if (!IronSourceManager::Instance) {
        Debug::LogWarning("UIReward: there is no advert component; the reward stays single");
        return;
    }
    // The callback captures nothing of this panel and looks the manager up when it runs, so it
    // works even if the panel is gone by then.
    IronSourceManager::Instance->ShowRewardedVideo([] {
        if (GameValuesManager::Instance) GameValuesManager::Instance->DoubleReward();
    });
}
