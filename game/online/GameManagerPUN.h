#pragma once

#include "engine/Engine.h"

class GameManager;

namespace Com::Kelvaroth7::Wobbleon {

// Carries a round's events between the clients of a room beside the course's GameManager.
// Offline there is nothing to carry: it removes its object at start. Put it on an object of its
// own, since that whole object goes.
class GameManagerPUN : public Component {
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

    Ref<GameManager> gameManager;      // the scene's round controller, found at start
    bool isCheckingForPlayers = false; // waiting for every person's character (master client)
    // Stored by SetGameValues; nothing reads them.
    bool isQualified = false;
    bool isWinner = false;
    int round = 0;

    // Leaves the room, then loads the lobby.
    void LeaveRoom();
    void Disconnect();
    void LoadOfflineLevel();
    void SetGameValues(bool isQualifiedToSet, bool isWinnerToSet, int roundToSet);

    static void Fields(FieldSet<GameManagerPUN>& f) {
        f.Method("LeaveRoom", &GameManagerPUN::LeaveRoom);
        f.Method("Disconnect", &GameManagerPUN::Disconnect);
        f.Method("LoadOfflineLevel", &GameManagerPUN::LoadOfflineLevel);
    }

    void Start() override;
};

}  // namespace Com::Kelvaroth7::Wobbleon
