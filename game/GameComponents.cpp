#include "game/GameComponents.h"

#include "engine/data/ComponentTypes.h"
#include "engine/data/EngineComponents.h"
#include "game/economy/CurrencyBank.h"
#include "game/economy/UIReward.h"
#include "game/flow/ApplicationManager.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/TutorialManager.h"
#include "game/online/DisconnectButton.h"
#include "game/online/Launcher.h"
#include "game/online/PlayerNameInputField.h"
#include "game/ui/LinkButton.h"
#include "game/ui/NoInternetIcon.h"
#include "game/ui/PopupsManager.h"
#include "game/ui/RateOurApp.h"
#include "game/ui/TutorialRewardPopup.h"
// Full types of what the game's components reference, for their field tables.
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

void RegisterGameComponents() {
    ComponentTypes& types = ComponentTypes::Shared();
    if (types.Has("GameValuesManager")) return;
    RegisterEngineComponents(types);

    types.Register<ApplicationManager>("ApplicationManager");
    types.Register<GameSceneLoadingManager>("GameSceneLoadingManager");
    types.Register<GameSceneManager>("GameSceneManager");
    types.Register<GameValuesManager>("GameValuesManager");
    types.Register<LoadScene>("LoadScene");
    types.Register<LoadingManager>("LoadingManager");
    types.Register<TutorialManager>("TutorialManager");

    types.Register<CurrencyBank>("CurrencyBank");
    types.Register<UIReward>("UIReward");

    types.Register<Com::Kelvaroth7::Wobbleon::Launcher>("Launcher");
    types.Register<Com::Kelvaroth7::Wobbleon::PlayerNameInputField>("PlayerNameInputField");
    types.Register<DisconnectButton>("DisconnectButton");

    types.Register<UI::Popups::PopupsManager>("PopupsManager");
    types.Register<UI::Popups::RateOurApp>("RateOurApp");
    types.Register<UI::Popups::TutorialRewardPopup>("TutorialRewardPopup");
    types.Register<NoInternetIcon>("NoInternetIcon");
    types.Register<LinkButton>("LinkButton");
}
