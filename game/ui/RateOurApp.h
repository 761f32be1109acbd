/*
 * Declares the rating popup: its instance slot, its reward and the flag for having been rated,
 * with Rate and Close registered by name beside the fields.
 */
#pragma once

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "game/ui/Popup_Base.h"


namespace UI::Popups {

// Asks for a store rating, pays a coin reward for it, and never comes back once closed.
class RateOurApp : public Popup_Base {
public:
    static inline InstanceSlot<RateOurApp> Instance;
    static constexpr const char* RatedAppKey = "ratedApp";
    static constexpr const char* StoreLink = "https://play.google.com/store/apps/details?id=com.Quorvelle.Tumblerun";

    Ref<Text> rewardText;
    int countCoinsReward = 300;
    bool ratedApp = false;

    bool IsRatedApp() const { return ratedApp; }
    void Init() override;
    void Show() override;
    void Close() override;
    void Rate();

    // ratedApp is left out here, so it is not among the registered fields.
    static void Fields(FieldSet<RateOurApp>& f) {
        f.Field("rewardText", &RateOurApp::rewardText);
        // The range rules out a negative reward and stays below the largest 32-bit int, about
        // 2.1e9.
        f.Field("countCoinsReward", &RateOurApp::countCoinsReward, {0, 1e9});
        f.Method("Rate", &RateOurApp::Rate);
        f.Method("Close", &RateOurApp::Close);
    }

private:
    void InitReward();
    void Load();
    void Save();
};

}  // namespace UI::Popups
