#include "game/online/RoomHostGame.h"

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/SceneNames.h"
#include "game/online/RoundReferee.h"
#include "game/online/RunManagers.h"

RoomHostGame::RoomHostGame(std::shared_ptr<const Content> content, NetworkClient::TransportFactory transports,
                           Settings settings)
    : _content(std::move(content)), _transports(std::move(transports)), _settings(std::move(settings)) {}

RoomHostGame::~RoomHostGame() = default;

NetworkClient& RoomHostGame::client() { return _host->System<NetworkClient>(); }

bool RoomHostGame::InRoom() { return client().InRoom(); }

Result<void> RoomHostGame::Start() {
    _host = std::make_unique<Host>(Host::Settings{.seed = _settings.seed, .captureLog = false});
    Host& h = *_host;
    Host::Scope scope(h);
    _content->InstallInto(h);
    // The long-lived managers the boot scene makes for a player; the host has no saved data, no
    // sound and no services beyond them.
    // The referee lives as long as the host, judging each course's race.
    AddRunManagers(h).AddComponent<RoundReferee>();

    NetworkClient& net = h.System<NetworkClient>();
    net.settings = _settings.network;
    net.roomHostSecret = _settings.secret;
    net.SetTransportFactory(_transports);
    net.joinedRoom.Add([this] { ++_roomsRun; });
    // A room that ends while its lobby fills leaves a launcher counting for it: a fresh lobby
    // waits for the next. In a course the round's network object takes the host back.
    net.roomEnded.Add([this](const std::string&) {
        if (_host->scenes().activeSceneName() == SceneNames::Lobby) SceneManager::LoadScene(SceneNames::Lobby);
    });
    return h.LoadSceneNow(SceneNames::Lobby);
}

void RoomHostGame::Frame(float realDeltaSeconds) { _host->Frame(realDeltaSeconds); }
