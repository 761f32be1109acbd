#include "game/online/Launcher.h"

#include <fmt/core.h>

#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/SceneNames.h"

namespace Com::Kelvaroth7::Wobbleon {

// --- connection

void Launcher::Awake() {
    gameModeSelected = GameValuesManager::OnlineGameMode;
    NetworkClient::Current().automaticallySyncScene = true;
    _view = GetComponent<NetworkView>();
    // Only the master client counts the room's bots; a count from anyone else is dropped.
    if (_view) _view->RegisterRpc(updateBotCountRPC, RpcSender::MasterClient, *this, &Launcher::UpdateBotCount);
    Ref<Launcher> self = this;
    // The first active launcher starts it, as a search of the scene would find it.
    _trainingListener = GameEvents::Current().trainingRequested.Add([self](TrainingRequest& request) {
        if (!self || request.started || !self->gameObject().activeInHierarchy()) return;
        self->PlayTrainingLevel();
        request.started = true;
    });
    // Back in the lobby from a room's course (the placement screen, the leave button): the room
    // is behind us. Decided here, before a Play pressed in the lobby's first frame joins a new one.
    if (NetworkClient::Current().InRoom()) NetworkClient::Current().LeaveRoom();
    ConnectToServer();
}

void Launcher::OnDestroy() { GameEvents::Current().trainingRequested.Remove(_trainingListener); }

void Launcher::Start() {
    // A Play pressed in the lobby's first frame is already searching.
    const NetworkClient::State state = NetworkClient::Current().state();
    ShowSearching(state == NetworkClient::State::Joining || state == NetworkClient::State::InRoom);
    // Why the last room ended, when the server ended it: said once, here.
    if (std::string why = NetworkClient::Current().TakeRoomEndedText(); !why.empty() && roomEndedMessage)
        StartRoutine(ShowRoomEnded(std::move(why)));
}

Routine Launcher::ShowRoomEnded(std::string text) {
    Debug::Log(fmt::format("Launcher: the room ended: {}", text));
    for (Text* label : roomEndedMessage->GetComponentsInChildren<Text>(true)) label->text = text;
    roomEndedMessage->SetActive(true);
    co_await Wait(roomEndedSeconds);
    if (roomEndedMessage) roomEndedMessage->SetActive(false);
}

void Launcher::ConnectToServer() {
    NetworkClient& client = NetworkClient::Current();
    client.gameVersion = gameVersion;
    isConnecting = client.ConnectUsingSettings();
    // RetryConnection waits half a second and calls this method again, so attempts repeat while
    // the object stays active.
    if (gameObject().activeInHierarchy()) StartRoutine(RetryConnection());
}

Routine Launcher::RetryConnection() {
    co_await Wait(kRetrySeconds);
    ConnectToServer();
}

void Launcher::OnConnectedToMaster() {
    Debug::Log("Launcher: connected to the master server");
    isConnecting = false;
}

void Launcher::OnDisconnected(DropReason cause) {
    isConnecting = false;
    // The play buttons come back, since the search ended with the connection. The bot count below
    // is cleared because it belonged to the lost room.
    ShowSearching(false);
    if (gameObject().activeInHierarchy()) StartRoutine(RetryConnection());
    botCount = 0;
    Debug::LogWarning(fmt::format("Launcher: disconnected: {}", DropReasonName(cause)));
}

void Launcher::Disconnect() { NetworkClient::Current().Disconnect(); }

// --- the play buttons

void Launcher::SelectMode(const char* mode) {
    // Connect branches on this copy, so the choice of offline or online still works when there is
    // no GameValuesManager.
    gameModeSelected = mode;
    if (GameValuesManager::Instance) GameValuesManager::Instance->SetGameMode(mode);
    else Debug::LogError("Launcher: there is no GameValuesManager to take the game mode");
}

void Launcher::PlaySolo() {
    SelectMode(GameValuesManager::OnlineGameMode);
    Connect();
}

void Launcher::PlayTournament() {
    SelectMode(GameValuesManager::TournamentGameMode);
    Connect();
}

void Launcher::PlayOffline() {
    SelectMode(GameValuesManager::OfflineGameMode);
    Connect();
}

void Launcher::PlayTrainingLevel() {
    SelectMode(GameValuesManager::OfflineGameMode);
    // Loaded directly, because Connect would leave the choice of course to LoadNextRound.
    SceneManager::LoadScene(SceneNames::Training);
}

// The scene name is not used: LoadNextRound picks the course.
void Launcher::LoadOfflineScene(std::string) {
    if (GameSceneManager::Instance) GameSceneManager::Instance->LoadNextRound();
}

void Launcher::Connect() {
    if (gameModeSelected != GameValuesManager::OnlineGameMode &&
        gameModeSelected != GameValuesManager::TournamentGameMode) {
        if (GameSceneManager::Instance) GameSceneManager::Instance->LoadNextRound();
        else Debug::LogError("Launcher: there is no GameSceneManager to load a course");
        return;
    }
    // Until the service is connected and ready the button does nothing; it may be pressed again.
    NetworkClient& client = NetworkClient::Current();
    if (client.InRoom()) return;
    if (!client.IsConnectedAndReady()) {
        if (noConnectionMessage && gameObject().activeInHierarchy()) {
            StopRoutine(_noConnectionRoutine);
            _noConnectionRoutine = StartRoutine(ShowNoConnection());
        }
        return;
    }
    if (noConnectionMessage) noConnectionMessage->SetActive(false);
    botCount = 0;
    ShowSearching(true);
    // Join a random room or create one in one step: players pressing Play at the same moment meet.
    client.JoinOrCreateRoom(maxPlayersPerRoom);
}

Routine Launcher::ShowNoConnection() {
    Debug::Log("Launcher: no connection to the multiplayer service yet; the player is asked to try again");
    noConnectionMessage->SetActive(true);
    co_await Wait(noConnectionSeconds);
    if (noConnectionMessage) noConnectionMessage->SetActive(false);
}

void Launcher::OnJoinRandomFailed(const std::string& message) {
    Debug::Log(fmt::format("Launcher: no room to join ({}); creating one", message));
    NetworkClient::Current().CreateRoom(maxPlayersPerRoom);
}

// --- in a room

void Launcher::OnJoinedRoom() {
    NetworkClient& client = NetworkClient::Current();
    const NetRoom& room = *client.CurrentRoom();
    std::string others;
    for (const NetPerson& person : room.people)
        if (person.actor != client.LocalActorNumber()) others += (others.empty() ? " with " : ", ") + person.nickName;
    Debug::Log(fmt::format("Launcher: joined room {} as actor {}{}", room.name, client.LocalActorNumber(), others));
    GameEvents::Current().roomJoined.Invoke({room.name, client.LocalActorNumber(), room.masterClientId});
    // A room host is handed a room: nobody pressed a play button, so the mode is set here.
    if (client.IsRoomHost()) SelectMode(GameValuesManager::OnlineGameMode);
    ShowSearching(true);
    RefreshPlayersText();
    if (client.IsMasterClient()) StartRoutine(AddBotsRoutine());
}

void Launcher::OnPlayerEnteredRoom(const NetPerson& person) {
    Debug::Log(fmt::format("Launcher: {} entered the room", person.nickName));
    RefreshPlayersText();
    // The newcomer's own count is still zero from Connect; this gives it the room's.
    SendBotCount();
    if (RoomIsFull() && NetworkClient::Current().IsMasterClient()) {
        Debug::Log("Launcher: the room is full");
        LoadArena();
    }
}

void Launcher::OnPlayerLeftRoom(const NetPerson& person) {
    Debug::Log(fmt::format("Launcher: {} left the room", person.nickName));
    // If the master client was the one who left, its successor carries on from the last count it
    // received.
    SendBotCount();
    RefreshPlayersText();
    if (NetworkClient::Current().IsMasterClient()) {
        // The room's maximum stays where it is: a later bot or person takes the freed place.
        Debug::Log("Launcher: this client is the master client; adding bots again");
        StartRoutine(AddBotsRoutine());
    }
}

void Launcher::OnMasterClientSwitched(const NetPerson&) {
    // The room hears that the master left before it hears who follows: the one who follows fills
    // the room from here, or nobody would.
    if (!NetworkClient::Current().IsMasterClient() || _arenaLoaded) return;
    SendBotCount();
    if (RoomIsFull()) LoadArena();
    else StartRoutine(AddBotsRoutine());
}

void Launcher::UpdateBotCount(int botCountReceived) {
    // A count that could not be the room's is a broken peer's.
    if (botCountReceived < 0 || botCountReceived > kMaxPlaces) {
        Debug::LogWarning(fmt::format("Launcher: a bot count of {} was ignored", botCountReceived));
        return;
    }
    // A client that has become master client in the meantime keeps its own count, which is now the
    // one that matters.
    if (!NetworkClient::Current().IsMasterClient()) botCount = botCountReceived;
    RefreshPlayersText();
}

Routine Launcher::AddBotsRoutine() {
    co_await Wait(kBotTimerSeconds);
    // One pass always, a second with probability 2/3, a third with 2/9: 1 to 3 bots a second.
    for (int i = 0; i < Random::Range(1, 4); ++i)
        if (!RoomIsFull()) AddABot();
    SendBotCount();
    if (!RoomIsFull() && NetworkClient::Current().IsMasterClient()) StartRoutine(AddBotsRoutine());
}

void Launcher::AddABot() {
    NetworkClient& client = NetworkClient::Current();
    const NetRoom* room = client.CurrentRoom();
    if (!room || !client.SetRoomMaxPlayers(room->maxPlayers - 1)) return;
    botCount += 1;
    RefreshPlayersText();
    if (RoomIsFull() && client.IsMasterClient()) {
        SendBotCount();  // the last count, before the room leaves the lobby
        LoadArena();
    }
}

void Launcher::LoadArena() {
    NetworkClient& client = NetworkClient::Current();
    if (!client.IsMasterClient()) {
        Debug::LogError("Launcher: only the master client loads the arena");
        return;
    }
    // A run in progress has its course already.
    if (GameValuesManager::Instance && GameValuesManager::Instance->round != 0) return;
    Debug::Log(fmt::format("Launcher: loading the arena for {} people", client.CurrentRoom()->PlayerCount()));
    _arenaLoaded = true;
    client.LoadLevel(FirstOnlineCourse);
}

// --- what the lobby shows

bool Launcher::RoomIsFull() const {
    // Bots are not in PlayerCount; they show only in the lowered maximum. With 8 people and 12
    // bots the maximum is 20 - 12 = 8, so 8 >= 8 is full and the text reads 20/20.
    const NetRoom* room = host().System<NetworkClient>().CurrentRoom();
    return room && room->PlayerCount() >= room->maxPlayers;
}

std::string Launcher::PlayersText() const {
    const NetRoom* room = host().System<NetworkClient>().CurrentRoom();
    return fmt::format("{}/{}", (room ? room->PlayerCount() : 0) + botCount, kMaxPlaces);
}

void Launcher::RefreshPlayersText() {
    const std::string text = PlayersText();
    if (playersInTheRoom) playersInTheRoom->text = text;
    GameEvents::Current().playersText.Invoke(text);
}

void Launcher::SendBotCount() {
    // Others take the count only from the master client, so only its count is sent.
    NetworkClient& client = NetworkClient::Current();
    // Once the course is loading for the room, the others' lobbies (and this view) are gone.
    if (_view && client.IsMasterClient() && !_arenaLoaded) _view->RPC(updateBotCountRPC, RpcTarget::Others, botCount);
}

void Launcher::ShowSearching(bool searching) {
    if (progressLabel) progressLabel->SetActive(searching);
    if (controlPanel) controlPanel->SetActive(!searching);
}

}  // namespace Com::Kelvaroth7::Wobbleon
