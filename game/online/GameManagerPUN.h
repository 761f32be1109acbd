#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "game/round/RoundRoom.h"

class GameManager;
class NetworkView;

namespace Com::Kelvaroth7::Wobbleon {

// Carries a round's events between the clients of a room beside the course's GameManager: which
// spawn points are taken, where a client places its character, when the round starts and how
// many characters the master client has counted. On the master client it makes its own
// character and the bots, waits until every person has a character, then closes the room and
// starts the round for everybody. Offline there is nothing to carry: it removes its object at
// start, so put it on an object of its own (with a NetworkView of a scene view id).
//
// Who may send what: "StartTheGame" and "QualifiedRPC" are taken only from the master client;
// spawn reservations go through the server to every client, the sender included, so every
// client removes them in one order.
class GameManagerPUN : public RoundRoom, public NetworkCallbacks {
public:
    static inline InstanceSlot<GameManagerPUN> Instance;

    // Remote procedure names.
    static constexpr const char* startTheGameRPC = "StartTheGame";
    static constexpr const char* reserveFreeSpawnPointRPC = "ReserveFreeSpawnPoint";
    static constexpr const char* receiveSpawnPositionRPC = "ReceiveSpawnPosition";
    static constexpr const char* getFreeSpawnPositionRPC = "GetFreeSpawnPosition";
    static constexpr const char* qualifiedRPC = "QualifiedRPC";
    // Scenes loaded from here.
    static constexpr const char* lobbyScene = "Lobby";
    static constexpr const char* offlineLevelScene = "level_DH01_BOTS";
    static constexpr float kStartDelay = 2;  // from every person having a character to the start

    Ref<GameManager> gameManager;       // the scene's round controller, found at start
    bool isCheckingForPlayers = false;  // waiting for every person's character (master client)
    // Stored by SetGameValues; nothing reads them.
    bool isQualified = false;
    bool isWinner = false;
    int round = 0;

    // Takes the spawn point of that number (its place in the course's spawn list) on every client.
    void ReserveASpawnPoint(int spawnPointToReserve) override;
    // The master client's qualified count, to every other client.
    void Qualified(int qualified) override;
    // A networked object from the template, facing down the course: the room's (controlled by the
    // master client) or this client's own.
    GameObject* SpawnAPUNObject(Vec3 position, const std::string& templateName, bool isRoomObject) override;
    // Leaves the room, then loads the lobby.
    void LeaveRoom() override;
    // Leaves the room now and stays on the course until LeaveRoom: an eliminated client is out of
    // the room's next course, and out of its count of people, while it watches its round end.
    void LeaveRoomBeforeTheLobby() override;
    void Disconnect();
    void LoadOfflineLevel();
    void SetGameValues(bool isQualifiedToSet, bool isWinnerToSet, int roundToSet);
    // This client is on its way out of the room (it did not qualify last round).
    bool leaving() const { return _leaving; }

    static void Fields(FieldSet<GameManagerPUN>& f) {
        f.Method("LeaveRoom", &GameManagerPUN::LeaveRoom);
        f.Method("Disconnect", &GameManagerPUN::Disconnect);
        f.Method("LoadOfflineLevel", &GameManagerPUN::LoadOfflineLevel);
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnLeftRoom() override;
    void OnDisconnected(DropReason cause) override;
    void OnMasterClientSwitched(const NetPerson& newMaster) override;
    void OnPlayerLeftRoom(const NetPerson& person) override;

private:
    // This one and the round's view of it, together.
    static void SetInstance(GameManagerPUN* instance);
    // The procedures' receiving ends.
    void SendFreeSpawnPoints(int asker);
    void ReceiveSpawnPosition(int sender, float x, float y, float z, int asker);
    void ReserveFreeSpawnPoint(int sender, int index);
    void StartTheGameReceived();
    void QualifiedReceived(int qualified);

    // The master client's share of a course start: its own character, then the missing bots.
    void SpawnForTheRoom();
    Routine StartTheGameLater();

    Ref<NetworkView> _view;
    bool _leaving = false;
    bool _toLobby = false;     // the lobby load was asked for
    bool _lobbyLater = false;  // left the room; the lobby waits for LeaveRoom
};

}  // namespace Com::Kelvaroth7::Wobbleon
