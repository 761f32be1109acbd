#pragma once

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "game/ui/Popup_Base.h"


namespace UI::Popups {

// Ends the training course: claiming its coins goes back to the lobby.
class TutorialRewardPopup : public Popup_Base {
public:
    static inline InstanceSlot<TutorialRewardPopup> Instance;

    Ref<Text> rewardText;
    int rewardCount = 300;

    void Init() override;
    void Show() override;
    void Close() override;
    void ClaimButton();

    static void Fields(FieldSet<TutorialRewardPopup>& f) {
        f.Field("rewardText", &TutorialRewardPopup::rewardText);
        f.Field("rewardCount", &TutorialRewardPopup::rewardCount);
        f.Method("ClaimButton", &TutorialRewardPopup::ClaimButton);
    }
};

}  // namespace UI::Popups
