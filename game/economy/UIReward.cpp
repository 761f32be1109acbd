#include "game/economy/UIReward.h"

#include "engine/services/Services.h"
#include "engine/ui/Button.h"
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
    SetDoublingReward(false);
    Services::Current().advertising().ShowRewardedVideo([] {
        if (GameValuesManager::Instance) GameValuesManager::Instance->DoubleReward();
    });
}
