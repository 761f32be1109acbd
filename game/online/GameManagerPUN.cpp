#include "game/online/GameManagerPUN.h"

#include <cmath>
#include <vector>

#include <fmt/core.h>

#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"
#include "game/flow/GameValuesManager.h"
#include "game/round/GameManager.h"

namespace Com::Kelvaroth7::Wobbleon {

namespace {
const Quaternion kFacingDownTheCourse = Quaternion::Euler(0, 180, 0);
}

void GameManagerPUN::Awake() {
    // Set before any Start, so the round controller's start finds this course's copy.
    if (!Instance) SetInstance(this);
    _view = GetComponent<NetworkView>();
    if (!_view) {
        Debug::LogError("GameManagerPUN: there is no NetworkView beside it; a room's round cannot be carried");
        return;
    }
    // These need the true sender: an answer is for the client that asked, and the room's order of
    // reservations says whose point is whose.
    _view->RegisterRpc(getFreeSpawnPositionRPC, RpcSender::Anyone, *this,
                       [this](const RpcCall& call) { SendFreeSpawnPoints(call.sender); });
    _view->RegisterRpc(receiveSpawnPositionRPC, RpcSender::Anyone, *this, [this](const RpcCall& call) {
        const float* xyz[3] = {};
        for (size_t i = 0; i < 3 && i < call.args.size(); ++i) xyz[i] = std::get_if<float>(&call.args[i]);
        const int32_t* asker = call.args.size() == 4 ? std::get_if<int32_t>(&call.args[3]) : nullptr;
        if (!xyz[0] || !xyz[1] || !xyz[2] || !asker) {
            Debug::LogWarning("GameManagerPUN: a ReceiveSpawnPosition without three floats and an actor was ignored");
            return;
        }
        ReceiveSpawnPosition(call.sender, *xyz[0], *xyz[1], *xyz[2], *asker);
    });
    _view->RegisterRpc(reserveFreeSpawnPointRPC, RpcSender::Anyone, *this, [this](const RpcCall& call) {
        const int32_t* index = call.args.size() == 1 ? std::get_if<int32_t>(&call.args[0]) : nullptr;
        if (!index) {
            Debug::LogWarning("GameManagerPUN: a ReserveFreeSpawnPoint without one index was ignored");
            return;
        }
        ReserveFreeSpawnPoint(call.sender, *index);
    });
    _view->RegisterRpc(startTheGameRPC, RpcSender::MasterClient, *this, &GameManagerPUN::StartTheGameReceived);
    _view->RegisterRpc(qualifiedRPC, RpcSender::MasterClient, *this, &GameManagerPUN::QualifiedReceived);
}

void GameManagerPUN::OnDestroy() {
    if (Instance == this) SetInstance(nullptr);
}

void GameManagerPUN::SetInstance(GameManagerPUN* instance) {
    Instance = instance;
    RoundRoom::Instance = instance;
}

void GameManagerPUN::Start() {
    SetInstance(this);
    gameManager = FindObjectOfType<GameManager>();
    if (!gameManager) Debug::LogError("GameManagerPUN: there is no GameManager in the scene");

    // Offline the round controller runs the round alone.
    const bool offline = !GameValuesManager::Instance || GameValuesManager::Instance->isOffline;
    if (offline) {
        Destroy(gameObject());
        return;
    }
    // An online course without a room (the connection went while it loaded) has no round to run.
    if (!NetworkClient::Current().InRoom()) {
        Debug::LogWarning("GameManagerPUN: an online course but no room; back to the lobby");
        OnLeftRoom();
        return;
    }
    // A second copy in the scene gives way to the first, which keeps the round in step.
    const std::vector<GameManagerPUN*> all = FindObjectsOfType<GameManagerPUN>();
    if (all.front() != this) {
        SetInstance(all.front());
        Destroy(gameObject());
        return;
    }
    isCheckingForPlayers = true;
    // A client that did not qualify is leaving the room; it takes no place in this course.
    if (_leaving || !gameManager) return;
    NetworkClient& client = NetworkClient::Current();
    if (client.IsMasterClient()) {
        SpawnForTheRoom();
    } else if (_view) {
        _view->RPC(getFreeSpawnPositionRPC, RpcTarget::Others);
    }
}

void GameManagerPUN::SpawnForTheRoom() {
    // A room host runs the room without a character of its own.
    if (!NetworkClient::Current().IsRoomHost()) gameManager->SpawnAPlayer(false, Vec3::Zero());
    // Bots a former master client made are the room's and stay; only the missing ones are made.
    const NetRoom* room = NetworkClient::Current().CurrentRoom();
    const int people = room ? room->PlayerCount() : 1;
    const int bots = static_cast<int>(FindObjectsOfType<BotMovement>().size());
    gameManager->SpawnBots(people + bots);
}

// --- spawn positions

void GameManagerPUN::SendFreeSpawnPoints(int asker) {
    if (!gameManager || !_view || _leaving) return;
    // A client whose free list is empty does not answer.
    if (!gameManager->HasFreeSpawnPoint()) return;
    const Vec3 at = gameManager->GetFreeSpawnPosition(true);
    _view->RPC(receiveSpawnPositionRPC, RpcTarget::Others, at.x, at.y, at.z, asker);
}

void GameManagerPUN::ReceiveSpawnPosition(int sender, float x, float y, float z, int asker) {
    if (!gameManager || _leaving || gameManager->localPlayer || gameManager->FindLocalPlayer()) return;
    // An answer to another client's request is that client's point: two characters would share it.
    if (asker != NetworkClient::Current().LocalActorNumber()) return;
    const Vec3 at{x, y, z};
    // Only a spawn point of this course is a place to start from.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !gameManager->IsSpawnPosition(at)) {
        Debug::LogWarning(
            fmt::format("GameManagerPUN: a spawn position ({}, {}, {}) off the course's spawn points was "
                        "ignored",
                        x, y, z));
        return;
    }
    // Two clients can answer from the same free points at once; the room's order of reservations
    // gave the point to one of them, and only its answer stands. Without one, ask again.
    if (gameManager->ReservedBy(at) != sender) {
        Debug::Log(fmt::format("GameManagerPUN: the spawn point offered by actor {} went to actor {}; asking again",
                               sender, gameManager->ReservedBy(at)));
        if (_view) _view->RPC(getFreeSpawnPositionRPC, RpcTarget::Others);
        return;
    }
    // The first answer places the character; later ones find it there.
    gameManager->SpawnAPlayer(true, at);
}

void GameManagerPUN::ReserveASpawnPoint(int spawnPointToReserve) {
    if (!_view) return;
    // Through the server to everyone, this client included: one order of removals everywhere.
    _view->RPC(reserveFreeSpawnPointRPC, RpcTarget::AllViaServer, spawnPointToReserve);
}

void GameManagerPUN::ReserveFreeSpawnPoint(int sender, int index) {
    if (gameManager) gameManager->RemoveReservedSpawnPoint(index, sender);
}

GameObject* GameManagerPUN::SpawnAPUNObject(Vec3 position, const std::string& templateName, bool isRoomObject) {
    NetworkClient& client = NetworkClient::Current();
    return isRoomObject ? client.InstantiateRoomObject(templateName, position, kFacingDownTheCourse)
                        : client.Instantiate(templateName, position, kFacingDownTheCourse);
}

// --- the start

void GameManagerPUN::Update() {
    if (!isCheckingForPlayers || _leaving) return;
    // A round under way is never started again (a new master client would find the counts equal).
    if (gameManager && !gameManager->gameState.empty()) return;
    NetworkClient& client = NetworkClient::Current();
    if (!client.IsMasterClient()) return;
    const int people = client.CurrentRoom()->PlayerCount();
    const int characters = static_cast<int>(FindObjectsOfType<Player>().size());
    if (people != characters) return;
    StartRoutine(StartTheGameLater());
    client.SetRoomOpen(false);
    client.SetRoomVisible(false);
    isCheckingForPlayers = false;
}

Routine GameManagerPUN::StartTheGameLater() {
    co_await Wait(kStartDelay);
    if (_view && NetworkClient::Current().IsMasterClient()) _view->RPC(startTheGameRPC, RpcTarget::All);
}

void GameManagerPUN::StartTheGameReceived() {
    // The round has begun for the whole room: a client that becomes the master client later
    // takes it over as it stands rather than wait for everyone's character again.
    isCheckingForPlayers = false;
    if (!gameManager) return;
    // A second signal (a master client that missed the first) would freeze everyone for a new countdown.
    if (!gameManager->gameState.empty()) {
        Debug::LogWarning("GameManagerPUN: a start signal for a round already started was ignored");
        return;
    }
    gameManager->StartTheGame();
}

void GameManagerPUN::Qualified(int qualified) {
    if (_view) _view->RPC(qualifiedRPC, RpcTarget::Others, qualified);
}

void GameManagerPUN::QualifiedReceived(int qualified) {
    if (!gameManager) return;
    if (qualified < 0 || qualified > gameManager->QualifyingPlaces()) {
        Debug::LogWarning(fmt::format("GameManagerPUN: a qualified count of {} was ignored", qualified));
        return;
    }
    gameManager->SetQualified(qualified);
}

void GameManagerPUN::OnMasterClientSwitched(const NetPerson&) {
    if (_leaving || !gameManager || !NetworkClient::Current().IsMasterClient()) return;
    // After the end the round is not started again: the room goes on to the next course.
    if (gameManager->gameState == gameManager->GameEnd) {
        gameManager->BecameMasterClient();
        return;
    }
    // Before the start a new master client makes what the old one had not: its own character
    // (nobody may be left to answer its request) and the missing bots. The check for every
    // person's character (Update) then runs here.
    if (gameManager->gameState.empty()) SpawnForTheRoom();
}

// --- leaving

void GameManagerPUN::LeaveRoom() {
    _lobbyLater = false;
    _leaving = true;
    isCheckingForPlayers = false;
    // Without a room there is nothing to wait for before the lobby.
    if (!NetworkClient::Current().LeaveRoom()) OnLeftRoom();
}

void GameManagerPUN::LeaveRoomBeforeTheLobby() {
    _lobbyLater = true;
    _leaving = true;
    isCheckingForPlayers = false;
    NetworkClient::Current().LeaveRoom();
}

void GameManagerPUN::OnLeftRoom() {
    if (_toLobby || _lobbyLater) return;
    _toLobby = true;
    SceneManager::LoadScene(lobbyScene);
}

void GameManagerPUN::OnDisconnected(DropReason cause) {
    // The room and everything in it are gone with the connection.
    Debug::LogWarning(
        fmt::format("GameManagerPUN: disconnected in a course ({}); back to the lobby", DropReasonName(cause)));
    OnLeftRoom();
}

void GameManagerPUN::OnPlayerLeftRoom(const NetPerson& person) {
    // The client took the leaver's character and everything else it owned away already.
    Debug::Log(fmt::format("GameManagerPUN: {} (actor {}) left the room; their character is gone", person.nickName,
                           person.actor));
    // A place freed before the start is a bot's (an eliminated person leaves as the course starts):
    // the round starts with its full count of runners.
    if (!_leaving && gameManager && gameManager->gameState.empty() && NetworkClient::Current().IsMasterClient())
        SpawnForTheRoom();
}

void GameManagerPUN::Disconnect() { NetworkClient::Current().Disconnect(); }

void GameManagerPUN::LoadOfflineLevel() { SceneManager::LoadScene(offlineLevelScene); }

void GameManagerPUN::SetGameValues(bool isQualifiedToSet, bool isWinnerToSet, int roundToSet) {
    isQualified = isQualifiedToSet;
    isWinner = isWinnerToSet;
    round = roundToSet;
}

}  // namespace Com::Kelvaroth7::Wobbleon
