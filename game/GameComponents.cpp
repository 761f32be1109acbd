/*
 * Binds the game's component classes to the text names the content loader knows them by, in one
 * shared ComponentTypes table. The public function fetches that table, stops if the game's entries
 * are already there, then adds the engine's types and runs nine private helpers, one per area of
 * the game. Each helper is a flat list pairing a class with a string and keeps no state of its
 * own. Groups follow purpose rather than source folder, so a class may be listed away from where
 * its header lives. A new component needs its header included and a line in one of the groups.
 */
#include "game/GameComponents.h"

#include "engine/content/EngineComponents.h"
#include "engine/data/ComponentTypes.h"
#include "game/analytics/AnalyticsEventsManager.h"
#include "game/analytics/AppMetricaManager.h"
#include "game/analytics/AppsFlyerManager.h"
#include "game/analytics/FireBaseManager.h"
#include "game/analytics/Managers/FirebaseManager.h"
#include "game/analytics/Managers/FirebasePrefs.h"
#include "game/analytics/Managers/MenuManager.h"
#include "game/analytics/TrackAnalyticsEvent.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraSwitchTrigger.h"
#include "game/camera/CamerasManager.h"
#include "game/camera/LoadingCamera.h"
#include "game/camera/SettingsManager.h"
#include "game/camera/SpectateControls.h"
#include "game/camera/cameraMove.h"
#include "game/characters/BoosterBarController.h"
#include "game/characters/BotMovement.h"
#include "game/characters/CameraAngleChange.h"
#include "game/characters/CharacterModel.h"
#include "game/characters/Checkpoint.h"
#include "game/characters/ElevatorHandler.h"
#include "game/characters/ItemManager.h"
#include "game/characters/Player.h"
#include "game/characters/PlayerCanvas.h"
#include "game/characters/PlayerUI.h"
#include "game/characters/PowerBooster.h"
#include "game/characters/RandomSkins.h"
#include "game/characters/boosterIconChanger.h"
#include "game/economy/AdButton.h"
#include "game/economy/CodelessPurchaseManager.h"
#include "game/economy/CurrencyBank.h"
#include "game/economy/IronSourceManager.h"
#include "game/economy/PurchaseProductCard.h"
#include "game/economy/SkinBuyPanel.h"
#include "game/economy/UIReward.h"
#include "game/flow/ApplicationManager.h"
#include "game/flow/FirstArrival.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/LoadScene.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/TutorialManager.h"
#include "game/level/BallFeature.h"
#include "game/level/Barrels.h"
#include "game/level/Bounce.h"
#include "game/level/Cheeze.h"
#include "game/level/CommonObstacleActions.h"
#include "game/level/DOT_Movement.h"
#include "game/level/DOT_Rotate.h"
#include "game/level/Fan.h"
#include "game/level/Finish.h"
#include "game/level/HexCookie.h"
#include "game/level/HexHalf.h"
#include "game/level/MovingObstacle.h"
#include "game/level/ObjectSpawning.h"
#include "game/level/Ramp.h"
#include "game/level/ScrollingUVs_Layers.h"
#include "game/level/Slider.h"
#include "game/level/Stumblings.h"
#include "game/level/Swing.h"
#include "game/level/TextureMovement.h"
#include "game/online/DisconnectButton.h"
#include "game/online/GameManagerPUN.h"
#include "game/online/Launcher.h"
#include "game/online/PauseMenu.h"
#include "game/online/PlayerNameInputField.h"
#include "game/online/ReconnectingNotice.h"
#include "game/online/RoundReferee.h"
#include "game/round/GameManager.h"
#include "game/round/RoundEffects.h"
#include "game/round/RoundSummary.h"
#include "game/ui/ControlHint.h"
#include "game/ui/LinkButton.h"
#include "game/ui/NoInternetIcon.h"
#include "game/ui/PopupsManager.h"
#include "game/ui/RateOurApp.h"
#include "game/ui/TutorialRewardPopup.h"

// Full types of what the game's components reference, for their field tables.
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/IAPListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// The run: values, scenes, boot, training.
void RegisterFlow(ComponentTypes& types) {
    // The class is a template argument and is checked when compiling, but the string is plain text
    // that nothing here compares with it. A renamed class should keep the string that existing
    // content uses; a misspelt string still compiles.
    types.Register<ApplicationManager>("ApplicationManager");
    types.Register<FirstArrival>("FirstArrival");
    types.Register<GameSceneLoadingManager>("GameSceneLoadingManager");
    types.Register<GameSceneManager>("GameSceneManager");
    // Also the marker RegisterGameComponents tests to see whether it has run. If this string
    // changes and that test does not, a second call goes through the whole registration again.
    types.Register<GameValuesManager>("GameValuesManager");
    types.Register<LoadScene>("LoadScene");
    types.Register<LoadingManager>("LoadingManager");
    types.Register<TutorialManager>("TutorialManager");
}

// Analytics.
void RegisterAnalytics(ComponentTypes& types) {
    // Its analyticsManagers list is typed on BaseAnalyticsManager, which has no entry of its own
    // here. The concrete back-ends are registered instead, so a new back-end needs its own line.
    types.Register<AnalyticsEventsManager>("AnalyticsEventsManager");
    types.Register<TrackAnalyticsEvent>("TrackAnalyticsEvent");
    types.Register<AppMetricaManager>("AppMetricaManager");
    types.Register<AppsFlyerManager>("AppsFlyerManager");
    // Spelt with a capital B: the global class that is the game's analytics back-end. It differs
    // from the next entry by the case of that one letter, in class and string alike, so the two
    // spellings must not be unified.
    types.Register<FireBaseManager>("FireBaseManager");
    // Registered without its namespace, like the two Managers classes after it, so these bare
    // names share one table with the global classes and have to stay distinct from them.
    types.Register<Managers::FirebaseManager>("FirebaseManager");
    types.Register<Managers::FirebasePrefs>("FirebasePrefs");
    types.Register<Managers::MenuManager>("MenuManager");
}

// The coin bank, the shop, purchases, adverts.
void RegisterEconomy(ComponentTypes& types) {
    types.Register<CurrencyBank>("CurrencyBank");
    types.Register<UIReward>("UIReward");
    types.Register<SkinBuyPanel>("SkinBuyPanel");
    // The name leaves out Purchases, here and for the card below: content says
    // CodelessPurchaseManager, not Purchases.CodelessPurchaseManager.
    types.Register<Purchases::CodelessPurchaseManager>("CodelessPurchaseManager");
    types.Register<Purchases::PurchaseProductCard>("PurchaseProductCard");
    types.Register<IronSourceManager>("IronSourceManager");
    types.Register<AdButton>("AdButton");
}

// The lobby and the room: launcher, name, leaving, pause.
void RegisterLobby(ComponentTypes& types) {
    // Only the last part of the nested name is registered. Moving the class to another namespace
    // means editing the template argument and leaving the string alone.
    types.Register<Com::Kelvaroth7::Wobbleon::Launcher>("Launcher");
    types.Register<Com::Kelvaroth7::Wobbleon::PlayerNameInputField>("PlayerNameInputField");
    types.Register<DisconnectButton>("DisconnectButton");
    types.Register<PauseMenu>("PauseMenu");
}

// The round.
void RegisterRound(ComponentTypes& types) {
    types.Register<GameManager>("GameManager");
    types.Register<RoundEffects>("RoundEffects");
    types.Register<RoundSummary>("RoundSummary");
    // A separate class from GameManager above, with its header under game/online. Each has its own
    // name, so neither entry can stand in for the other.
    types.Register<Com::Kelvaroth7::Wobbleon::GameManagerPUN>("GameManagerPUN");
    types.Register<RoundReferee>("RoundReferee");
}

// Players, bots and what they carry.
void RegisterCharacters(ComponentTypes& types) {
    types.Register<Player>("Player");
    types.Register<BotMovement>("BotMovement");
    types.Register<Com::Kelvaroth7::Wobbleon::PlayerUI>("PlayerUI");
    types.Register<PlayerCanvas>("PlayerCanvas");
    types.Register<BoosterBarController>("BoosterBarController");
    types.Register<PowerBooster>("PowerBooster");
    // The lower-case first letter is the class's own spelling, repeated in the string.
    // Capitalising only the string would compile but register a different name.
    types.Register<boosterIconChanger>("boosterIconChanger");
    types.Register<CharacterModel>("CharacterModel");
    types.Register<ItemManager>("ItemManager");
    types.Register<RandomSkins>("RandomSkins");
}

// The course's objects.
void RegisterLevel(ComponentTypes& types) {
    // The headers of this class and of ElevatorHandler are under game/characters; both are listed
    // here as objects of the course.
    types.Register<Checkpoint>("Checkpoint");
    types.Register<Finish>("Finish");
    types.Register<CommonObstacleActions>("CommonObstacleActions");
    types.Register<BallFeature>("BallFeature");
    types.Register<Barrels>("Barrels");
    types.Register<Bounce>("Bounce");
    types.Register<Cheeze>("Cheeze");
    types.Register<DOT_Movement>("DOT_Movement");
    types.Register<DOT_Rotate>("DOT_Rotate");
    types.Register<ElevatorHandler>("ElevatorHandler");
    types.Register<Fan>("Fan");
    types.Register<HexCookie>("HexCookie");
    types.Register<HexHalf>("HexHalf");
    types.Register<MovingObstacle>("MovingObstacle");
    types.Register<ObjectSpawning>("ObjectSpawning");
    types.Register<Ramp>("Ramp");
    types.Register<ScrollingUVs_Layers>("ScrollingUVs_Layers");
    // The one string here that keeps a qualifier, with a dot where C++ has two colons. The
    // engine's interface has a Slider header as well, and the longer name tells this obstacle
    // class apart from it.
    types.Register<SlidersNotUI::Slider>("SlidersNotUI.Slider");
    types.Register<Stumblings>("Stumblings");
    types.Register<Swing>("Swing");
    types.Register<TextureMovement>("TextureMovement");
}

// The cameras.
void RegisterCamera(ComponentTypes& types) {
    types.Register<CameraController>("CameraController");
    types.Register<SpectateControls>("SpectateControls");
    types.Register<CamerasManager>("CamerasManager");
    types.Register<CameraSwitchTrigger>("CameraSwitchTrigger");
    types.Register<CameraAngleChange>("CameraAngleChange");
    types.Register<LoadingCamera>("LoadingCamera");
    types.Register<cameraMove>("cameraMove");
    types.Register<SettingsManager>("SettingsManager");
}

// Popups and interface pieces.
void RegisterPopups(ComponentTypes& types) {
    types.Register<UI::Popups::PopupsManager>("PopupsManager");
    types.Register<UI::Popups::RateOurApp>("RateOurApp");
    types.Register<UI::Popups::TutorialRewardPopup>("TutorialRewardPopup");
    types.Register<NoInternetIcon>("NoInternetIcon");
    // Its header is under game/online, but it is grouped by what it is, a piece of interface.
    types.Register<ReconnectingNotice>("ReconnectingNotice");
    types.Register<LinkButton>("LinkButton");
    types.Register<ControlHint>("ControlHint");
}

}  // namespace

void RegisterGameComponents() {
    // Held by reference, so the helpers fill the shared table itself and not a copy.
    ComponentTypes& types = ComponentTypes::Shared();
    // One name stands for the whole set. On the first call Has answers false and everything below
    // runs; on the second it answers true and neither the engine's nor the game's types are
    // registered again.
    if (types.Has("GameValuesManager")) return;
    RegisterEngineComponents(types);
    // The marker name goes in with this first group, so Has answers true from here on although
    // eight groups are still to come.
    RegisterFlow(types);
    RegisterAnalytics(types);
    RegisterEconomy(types);
    RegisterLobby(types);
    RegisterRound(types);
    RegisterCharacters(types);
    RegisterLevel(types);
    RegisterCamera(types);
    RegisterPopups(types);
}
