/*
 * Puts the managers on one object of the given host and names the two screen templates they use.
 */
#include "game/online/RunManagers.h"

#include "engine/Engine.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"

GameObject& AddRunManagers(Host& host) {
    GameObject& managers = host.CreateGameObject("Managers");
    // Every course's GameManager reads the round number from these values, so they must outlive
    // the scene they were made in.
    host.DontDestroyOnLoad(managers);
    auto& values = managers.AddComponent<GameValuesManager>();
    values.placementScreenTemplate = Template{"PlacementScreen"};
    managers.AddComponent<GameSceneManager>();
    managers.AddComponent<GameSceneLoadingManager>().loadingScreenTemplate = Template{"LoadingScreenCanvas"};
    managers.AddComponent<CurrencyBank>();
    return managers;
}
